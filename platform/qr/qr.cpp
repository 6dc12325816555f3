#include "platform/qr/qr.h"

#include <png.h>
#include <qrencode.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace rt::qr {
namespace {

constexpr int kQuietZone = 4;
constexpr int kMaxModulePixels = 50;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<Rgb> parse_colour(std::string_view text) {
    struct Named {
        const char* name;
        Rgb rgb;
    };
    static const Named kNamed[] = {
        {"black", {0, 0, 0}},        {"white", {255, 255, 255}}, {"red", {255, 0, 0}},
        {"green", {0, 128, 0}},      {"blue", {0, 0, 255}},      {"navy", {0, 0, 128}},
        {"maroon", {128, 0, 0}},     {"gray", {128, 128, 128}},  {"grey", {128, 128, 128}},
        {"silver", {192, 192, 192}}, {"yellow", {255, 255, 0}},  {"purple", {128, 0, 128}},
        {"teal", {0, 128, 128}},     {"olive", {128, 128, 0}},   {"lime", {0, 255, 0}},
        {"aqua", {0, 255, 255}},     {"fuchsia", {255, 0, 255}},
    };
    const std::string t = lower(text);
    for (const Named& n : kNamed)
        if (t == n.name) return n.rgb;
    if (t.size() == 7 && t[0] == '#') {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(t.data() + 1, t.data() + 7, value, 16);
        if (ec == std::errc() && end == t.data() + 7)
            return Rgb{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                       static_cast<std::uint8_t>(value)};
    }
    return std::nullopt;
}

std::optional<int> parse_size(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > kMaxModulePixels)
        return std::nullopt;
    return n;
}

struct QrCodeFree {
    void operator()(QRcode* q) const { QRcode_free(q); }
};

// The PNG of the matrix: one bit a pixel, palette entry 0 the foreground and 1 the
// background, `module` pixels a module, written to an open file.
bool write_png(std::FILE* out, const QRcode& code, int module, Rgb fg, Rgb bg) {
    const int modules = code.width + 2 * kQuietZone;
    const int pixels = modules * module;
    const std::size_t stride = (static_cast<std::size_t>(pixels) + 7) / 8;
    // Every bit set (background), then the dark modules cleared, row of modules by row.
    std::vector<png_byte> bits(stride * static_cast<std::size_t>(pixels), 0xFF);
    for (int my = 0; my < code.width; ++my) {
        png_byte* row = bits.data() + static_cast<std::size_t>((my + kQuietZone) * module) * stride;
        for (int mx = 0; mx < code.width; ++mx) {
            if ((code.data[my * code.width + mx] & 1) == 0) continue;
            const int x0 = (mx + kQuietZone) * module;
            for (int x = x0; x < x0 + module; ++x) row[x >> 3] &= static_cast<png_byte>(~(0x80u >> (x & 7)));
        }
        for (int k = 1; k < module; ++k) std::memcpy(row + static_cast<std::size_t>(k) * stride, row, stride);
    }
    const png_byte colours[2][3] = {{fg.r, fg.g, fg.b}, {bg.r, bg.g, bg.b}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(pixels));
    for (int y = 0; y < pixels; ++y) rows[static_cast<std::size_t>(y)] = bits.data() + static_cast<std::size_t>(y) * stride;
    // libpng reports its errors by a long jump back here; nothing with a destructor is
    // made between this point and the end of the writing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels), static_cast<png_uint_32>(pixels), 1,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[2];
    for (int i = 0; i < 2; ++i) palette[i] = {colours[i][0], colours[i][1], colours[i][2]};
    png_set_PLTE(png, info, palette, 2);
    // Rows of bits compress well as they stand: no filter to try per row.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

int GenerateQrCode(std::string_view text, std::string_view file, std::string_view size,
                   std::string_view format, std::string_view foreground, std::string_view background) {
    const std::optional<int> module = parse_size(size);
    const std::optional<Rgb> fg = parse_colour(foreground);
    const std::optional<Rgb> bg = parse_colour(background);
    if (!module || !fg || !bg || lower(format) != "png" || file.empty() || text.empty())
        return kQrBadArgument;

    // The QR library guards the tables it builds on first use itself (it is built thread
    // safe): codes may be encoded on several threads at once.
    errno = 0;
    std::unique_ptr<QRcode, QrCodeFree> code(QRcode_encodeData(
        static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M));
    if (!code) return errno == ERANGE ? kQrTooLong : kQrEncodeFailed;

    // The image goes to a new file of a name nobody can guess (made with mkstemp, owner
    // only, beside the target), renamed over the target once it is whole.
    const std::string target(file);
    std::vector<char> temp(target.begin(), target.end());
    for (char c : std::string_view(".XXXXXX")) temp.push_back(c);
    temp.push_back('\0');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return kQrWriteFailed;
    std::FILE* out = ::fdopen(fd, "wb");
    if (!out) {
        ::close(fd);
        ::unlink(temp.data());
        return kQrWriteFailed;
    }
    const bool written = write_png(out, *code, *module, *fg, *bg);
    const bool closed = std::fclose(out) == 0;
    std::error_code ec;
    if (!written || !closed) {
        std::filesystem::remove(temp.data(), ec);
        return kQrWriteFailed;
    }
    std::filesystem::rename(temp.data(), target, ec);
    if (ec) {
        std::filesystem::remove(temp.data(), ec);
        return kQrWriteFailed;
    }
    return kQrOk;
}

}  // namespace rt::qr
