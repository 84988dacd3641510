/*
 * Builds the window's two icons. The small one is made from the context's RGBA image, drawn into a
 * 32-bit top-down DIB that keeps its alpha. The big one is loaded from the executable's icon group
 * at the system's large-icon size, and is made from the RGBA image instead when that load fails.
 */
#include "webview2/window_icons.hpp"

#include <vector>

namespace hub::shell::webview {

namespace {

constexpr WORD kProgramIconGroup = 32512;

UniqueIcon icon_from_rgba(const WindowIcon& image) {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = image.width;
    header.bV5Height = -image.height;  // rows top to bottom
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    const HDC screen = ::GetDC(nullptr);
    UniqueBitmap colour(::CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                           nullptr, 0));
    ::ReleaseDC(nullptr, screen);
    if (!colour || !bits) return nullptr;
    auto* out = static_cast<unsigned char*>(bits);
    // Each pixel's red and blue are swapped to fit the DIB's byte order under these masks: RGBA
    // 10,20,30,255 becomes bytes 30,20,10,255.
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        out[i + 0] = image.rgba[i + 2];
        out[i + 1] = image.rgba[i + 1];
        out[i + 2] = image.rgba[i + 0];
        out[i + 3] = image.rgba[i + 3];
    }
    // The alpha channel decides; the mask only has to exist.
    const std::vector<unsigned char> zeros(static_cast<std::size_t>((image.width + 15) / 16 * 2 * image.height), 0);
    // Monochrome rows are padded to 16 bits: for 32 x 32, (32 + 15) / 16 * 2 = 4 bytes a row, 128
    // in all.
    UniqueBitmap mask(::CreateBitmap(image.width, image.height, 1, 1, zeros.data()));
    if (!mask) return nullptr;
    // CreateIconIndirect copies both bitmaps, so freeing them on return is fine.
    ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.get()), static_cast<HBITMAP>(colour.get())};
    return UniqueIcon(::CreateIconIndirect(&info));
}

UniqueIcon program_icon(int size) {
    return UniqueIcon(static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIconGroup),
                                                      IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

}  // namespace

WindowIcons make_window_icons(const WindowIcon& image) {
    WindowIcons icons{icon_from_rgba(image), program_icon(::GetSystemMetrics(SM_CXICON))};
    // With no program icon, the context image stands in for the big icon too.
    if (!icons.big) icons.big = icon_from_rgba(image);
    return icons;
}

}  // namespace hub::shell::webview
