// A PDF written for the user: several workstations exporting one file name at once each
// put a whole file in place; a killed export's copy goes with the next export, a live
// one's stays; a write that fails says why and leaves nothing behind. The exports run as
// processes of their own (tests/station/kv_pdf.cpp) through the program's PDF output, and
// what they wrote is read with pdftotext and pdfinfo.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/report/new_file.h"
#include "tests/temp_folder.h"
#include "tests/station/station_process.h"

namespace {

namespace fs = std::filesystem;

// A kv_pdf process: another workstation exporting a PDF.
class Station : public kvtest::StationProcess {
public:
    explicit Station(const std::vector<std::string>& args) : StationProcess(KV_PDF, args) {}
};

std::string Output(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(command.c_str(), "r"), ::pclose);
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
    return out;
}

// A field of pdfinfo's output.
std::string Field(const std::string& info, const std::string& name) {
    const std::size_t at = info.find(name + ":");
    if (at == std::string::npos) return {};
    const std::size_t from = info.find_first_not_of(' ', at + name.size() + 1);
    return info.substr(from, info.find('\n', from) - from);
}

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

mode_t Umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

class NewFiles : public ::testing::Test {
protected:
    void SetUp() override { dir_ = kvtest::FreshFolder("new_file"); }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

// Four workstations export the same file name at the same moment, three times over: each
// export succeeds, and the file is one whole PDF of one of them, with the permissions a
// new file of the user gets.
TEST_F(NewFiles, FourExportsOfOneNameAtOnceEachPutAWholePdfInPlace) {
    const fs::path target = dir_ / "izveštaj.pdf";
    constexpr int kPages = 30;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::unique_ptr<Station>> stations;
        for (int s = 1; s <= 4; ++s)
            stations.push_back(std::make_unique<Station>(
                std::vector<std::string>{"write", target.string(), std::to_string(s), std::to_string(kPages)}));
        for (auto& s : stations) ASSERT_EQ(s->line(), "ready");
        for (auto& s : stations) s->send("go");
        for (auto& s : stations) {
            EXPECT_EQ(s->line(), "ok");
            EXPECT_EQ(s->finish(), 0);
        }
        EXPECT_EQ(Entries(dir_), std::set<std::string>{"izveštaj.pdf"}) << "no temporary copy is left";
        const std::string text = Output("pdftotext '" + target.string() + "' - 2>&1");
        int writers = 0, writer = 0;
        for (int s = 1; s <= 4; ++s)
            if (text.find("stanica " + std::to_string(s) + " ") != std::string::npos) ++writers, writer = s;
        EXPECT_EQ(writers, 1) << "one export's file, not a mixture";
        const std::string info = Output("pdfinfo '" + target.string() + "' 2>&1");
        EXPECT_EQ(Field(info, "Pages"), std::to_string(kPages)) << info;
        EXPECT_EQ(Field(info, "Title"), "Stanica " + std::to_string(writer)) << info;
        EXPECT_NE(text.find("stanica " + std::to_string(writer) + " strana " + std::to_string(kPages) + " red 40"),
                  std::string::npos);
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~Umask());
    }
}

// An export killed while it writes leaves its copy; the next export in that folder removes
// it, but never the copy of an export that is still writing.
TEST_F(NewFiles, AKilledExportsCopyGoesWithTheNextExportAndALiveOnesStays) {
    Station killed({"leave", (dir_ / "račun.pdf").string()});
    Station live({"leave", (dir_ / "spisak.pdf").string()});
    const std::string a = killed.line(), b = live.line();
    ASSERT_EQ(a.rfind("ready ", 0), 0u) << a;
    ASSERT_EQ(b.rfind("ready ", 0), 0u) << b;
    const std::string killed_copy = a.substr(6), live_copy = b.substr(6);
    struct stat st {};
    ASSERT_EQ(::stat(killed_copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the copy is the owner's only";
    EXPECT_EQ(fs::path(killed_copy).parent_path(), dir_);
    killed.kill_now();
    ASSERT_TRUE(fs::exists(killed_copy)) << "a killed process removes nothing";

    Station next({"write", (dir_ / "obaveze.pdf").string(), "9", "1"});
    ASSERT_EQ(next.line(), "ready");
    next.send("go");
    EXPECT_EQ(next.line(), "ok");
    EXPECT_FALSE(fs::exists(killed_copy)) << "the killed export's copy";
    EXPECT_TRUE(fs::exists(live_copy)) << "the copy of an export still writing";
    EXPECT_EQ(Entries(dir_), (std::set<std::string>{"obaveze.pdf", fs::path(live_copy).filename().string()}));
    live.send("end");
    EXPECT_EQ(live.finish(), 0);
    EXPECT_FALSE(fs::exists(live_copy)) << "a copy not put in place goes with its writer";
}

// A write that fails says why, in the user's language, and leaves no copy.
TEST_F(NewFiles, AFailedWriteSaysWhyAndLeavesNothing) {
    fs::create_directory(dir_ / "izveštaj.pdf");
    const std::string long_name = std::string(300, 'a') + ".pdf";
    struct Case {
        std::string file;
        std::string why;
    };
    const Case cases[] = {
        {(dir_ / "izveštaj.pdf").string(), "na tom mestu je folder, a ne datoteka"},
        {(dir_ / long_name).string(), "ime datoteke je predugačko"},
        {(dir_ / "nema" / "x.pdf").string(), "folder " + (dir_ / "nema").string() + " ne postoji"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::report::WriteNewFile(c.file, "%PDF-1.4\n"), c.why) << c.file.substr(0, 80);
        EXPECT_EQ(Entries(dir_), std::set<std::string>{"izveštaj.pdf"}) << c.file.substr(0, 80);
    }
    // The export itself, as the user meets it.
    Station export_({"write", (dir_ / "izveštaj.pdf").string(), "1", "1"});
    ASSERT_EQ(export_.line(), "ready");
    export_.send("go");
    EXPECT_EQ(export_.line(), "greška: na tom mestu je folder, a ne datoteka");
    EXPECT_EQ(export_.finish(), 1);
    EXPECT_EQ(Entries(dir_), std::set<std::string>{"izveštaj.pdf"});

    if (::geteuid() != 0) {
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(rt::report::WriteNewFile((dir_ / "x.pdf").string(), "%PDF"),
                  "nema dozvole za pisanje u folder " + dir_.string());
        fs::permissions(dir_, fs::perms::owner_all);
    }
}

// A write cut off half-way (here by the size a process may write) removes its copy.
TEST_F(NewFiles, AWriteCutOffHalfWayRemovesItsCopy) {
    const fs::path target = dir_ / "veliki.pdf";
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string why = rt::report::WriteNewFile(target.string(), std::string(100000, 'x'));
        (void)!::write(pipe_fds[1], why.data(), why.size());
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string why;
    char buf[256];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], buf, sizeof buf)) > 0) why.append(buf, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(why, "datoteka bi premašila najveću dozvoljenu veličinu");
    EXPECT_TRUE(Entries(dir_).empty());
}

}  // namespace
