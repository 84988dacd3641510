// The default window icon is the program icon's 32-pixel image (Linux only: it decodes the
// rendered PNG with gdk-pixbuf).
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "context/app_context.hpp"

namespace hub::shell {
const UiFileTable& fixture_ui_files();
}

namespace {

using namespace hub::shell;

TEST(AppContext, DefaultWindowIconIsTheProgramIconsThirtyTwoPixelImage) {
    // The 32-pixel PNG the build rendered for the program's icon, decoded here by another
    // decoder than the one the build took the pixels with.
    GError* error = nullptr;
    const std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)> png(gdk_pixbuf_new_from_file(HUB_WINDOW_ICON_PNG, &error),
                                                                    g_object_unref);
    ASSERT_NE(png, nullptr) << error->message;
    ASSERT_EQ(gdk_pixbuf_get_width(png.get()), 32);
    ASSERT_EQ(gdk_pixbuf_get_height(png.get()), 32);
    ASSERT_EQ(gdk_pixbuf_get_n_channels(png.get()), 4);
    ASSERT_EQ(gdk_pixbuf_get_bits_per_sample(png.get()), 8);
    const guchar* pixels = gdk_pixbuf_read_pixels(png.get());
    const int stride = gdk_pixbuf_get_rowstride(png.get());
    std::vector<std::uint8_t> decoded;
    for (int y = 0; y < 32; ++y) decoded.insert(decoded.end(), pixels + y * stride, pixels + y * stride + 32 * 4);

    const WindowIcon icon = build_app_context(fixture_ui_files()).default_window_icon;
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    EXPECT_EQ(std::vector<std::uint8_t>(icon.rgba.begin(), icon.rgba.end()), decoded);
}

}  // namespace
