// png_compare A.png B.png: whether two PNG files hold the same picture, pixel
// for pixel as 8-bit R, G, B, A, whatever their encoding. Says where the
// first difference lies. Exit status: 0 same, 1 different, 2 unreadable.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Picture {
    png_uint_32 width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

bool readPicture(const char* path, Picture& pic) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path)) {
        std::fprintf(stderr, "png_compare: %s: %s\n", path, png.message);
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    pic.width = png.width;
    pic.height = png.height;
    pic.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pic.rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "png_compare: %s: %s\n", path, png.message);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: png_compare A.png B.png\n", stderr);
        return 2;
    }
    Picture a, b;
    if (!readPicture(argv[1], a) || !readPicture(argv[2], b)) return 2;
    if (a.width != b.width || a.height != b.height) {
        std::printf("sizes differ: %ux%u and %ux%u\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        if (a.rgba[i] != b.rgba[i] && differing++ == 0) first = i;
    if (differing == 0) return 0;
    const size_t pixel = first / 4;
    std::printf("%zu of %zu bytes differ; first at x %zu, y %zu, %s: %u and %u\n", differing, a.rgba.size(),
                pixel % a.width, pixel / a.width, &"R\0G\0B\0A"[first % 4 * 2], a.rgba[first], b.rgba[first]);
    return 1;
}
