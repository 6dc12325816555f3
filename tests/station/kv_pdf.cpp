// A workstation that exports a report to PDF, a process of its own, so that the tests can
// watch what several exports of one file name do, and what a killed one leaves.
//
//   kv_pdf write <file> <tag> <pages>   prints "ready", waits for a line on stdin, writes
//                                       a document of that many pages, each with the text
//                                       "stanica <tag>", through the program's PDF output;
//                                       prints "ok" (ends with 0) or "greška: <why>" (1)
//   kv_pdf leave <file>                 begins the file's temporary copy as an export does,
//                                       writes part of it, prints "ready" and waits to be
//                                       killed
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/qt/report_painter.h"
#include "platform/report/new_file.h"

namespace {

rt::report::Document Pages(const std::string& tag, int pages) {
    rt::report::Document d;
    for (int i = 0; i < pages; ++i) {
        rt::report::Page page;
        for (int line = 0; line < 40; ++line) {
            rt::report::Item it;
            it.x = 20;
            it.y = 20 + 6 * line;
            it.text = "stanica " + tag + " strana " + std::to_string(i + 1) + " red " + std::to_string(line + 1);
            it.font = rt::report::Font{"Arial", 10, 400};
            page.items.push_back(it);
        }
        d.pages.push_back(std::move(page));
    }
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string mode = argv[1], file = argv[2];
    if (mode == "leave") {
        rt::report::NewFile f(file);
        if (!f.Open().empty() || !f.Write("%PDF-1.4\n% cut off\n").empty()) return 1;
        std::cout << "ready " << f.TemporaryPath() << std::endl;
        std::string line;
        std::getline(std::cin, line);
        return 0;
    }
    if (mode != "write" || argc < 5) return 2;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);  // no display needed
    QGuiApplication app(argc, argv);
    const rt::report::Document doc = Pages(argv[3], std::stoi(argv[4]));
    rt::report::DocumentInfo info;
    info.title = "Stanica " + std::string(argv[3]);
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    const std::string error = rt::qt::WriteReportPdf(doc, file, info);
    if (!error.empty()) {
        std::cout << "greška: " << error << std::endl;
        return 1;
    }
    std::cout << "ok" << std::endl;
    return 0;
}
