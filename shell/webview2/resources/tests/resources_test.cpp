// Reads a built Windows program's resources from its file, as data (the program never runs):
// icon group 32512 with six 32-bit PNG images, the version resource and the manifest.
//
//   windows_resources_test [gtest options] PROGRAM.exe
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_entry.hpp"
#include "platform/utf8_path.hpp"

namespace {

// Set by main from the command-line argument that does not start with --gtest; every fixture reads
// it.
std::filesystem::path program;  // from the command line

// An unreadable file gives an empty string, which the tests then fail on.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename T>
T little_endian_at(std::string_view bytes, std::size_t offset) {
    T value{};
    if (offset + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Builds the value from up to four bytes, most significant first, as PNG stores its numbers. Bytes
// past the end are left out, so a short input gives a smaller value.
std::uint32_t big_endian_32(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = offset; i < offset + 4 && i < bytes.size(); ++i) value = value << 8 | std::uint8_t(bytes[i]);
    return value;
}

class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override {
        // Loaded as a data file and image resource only, so none of the program's code runs.
        module_ = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << "cannot load " << program.string() << " as data: error " << GetLastError();
    }
    void TearDown() override {
        if (module_) FreeLibrary(module_);
    }

    // Empty when the resource is absent; otherwise a view into the loaded module, valid until
    // TearDown frees it.
    std::string_view resource(LPCWSTR name, LPCWSTR type) const {
        HRSRC info = FindResourceW(module_, name, type);
        if (!info) return {};
        const void* data = LockResource(LoadResource(module_, info));
        return {static_cast<const char*>(data), SizeofResource(module_, info)};
    }

    HMODULE module_ = nullptr;
};

TEST_F(ProgramResources, IconGroup32512HoldsSixPngImagesOf32Bits) {
    // GRPICONDIR: reserved, type 1, count; then 14-byte entries ending in the RT_ICON id.
    const std::string_view group = resource(MAKEINTRESOURCEW(32512), RT_GROUP_ICON);
    // Six bytes is the header alone, and each entry adds 14, so six images make 90 bytes.
    ASSERT_GE(group.size(), 6u) << "no icon group 32512";
    EXPECT_EQ(little_endian_at<WORD>(group, 2), 1) << "an icon, not a cursor";
    const WORD count = little_endian_at<WORD>(group, 4);
    ASSERT_EQ(group.size(), 6u + 14u * count);

    std::multiset<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 14 * i;
        // Width and height are single bytes, so a 256-pixel image stores 0.
        const int width = std::uint8_t(group[entry]) ? std::uint8_t(group[entry]) : 256;  // 0 means 256
        const int height = std::uint8_t(group[entry + 1]) ? std::uint8_t(group[entry + 1]) : 256;
        sizes.insert(width);
        SCOPED_TRACE("the " + std::to_string(width) + "-pixel image");
        EXPECT_EQ(width, height);
        // Within an entry, offset 6 is the bit count, 8 the image's byte size and 12 the id of its
        // RT_ICON resource.
        EXPECT_EQ(little_endian_at<WORD>(group, entry + 6), 32) << "bit count";

        const std::string_view image = resource(MAKEINTRESOURCEW(little_endian_at<WORD>(group, entry + 12)), RT_ICON);
        EXPECT_EQ(image.size(), little_endian_at<DWORD>(group, entry + 8));
        // 33 bytes reach the end of the IHDR chunk: 8 of signature, 8 of chunk length and type, 13
        // of header data and 4 of CRC.
        ASSERT_GE(image.size(), 33u);
        EXPECT_EQ(image.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(image.substr(12, 4), "IHDR");
        // IHDR's data starts at 16 with the width, then the height at 20, the bit depth at 24 and
        // the colour type at 25.
        EXPECT_EQ(big_endian_32(image, 16), std::uint32_t(width));
        EXPECT_EQ(big_endian_32(image, 20), std::uint32_t(height));
        EXPECT_EQ(int(image[24]), 8) << "bits per sample";
        EXPECT_EQ(int(image[25]), 6) << "colour type: RGB with alpha";
    }
    // A multiset, so a size present twice fails just as a missing one does.
    EXPECT_EQ(sizes, (std::multiset<int>{16, 24, 32, 48, 64, 256}));
}

TEST_F(ProgramResources, VersionResourceCarriesTheVersionFile) {
    unsigned major = 0, minor = 0, patch = 0;
    // HUB_VERSION_TEXT must be three dot-separated numbers, such as "1.4.2".
    ASSERT_EQ(std::sscanf(HUB_VERSION_TEXT, "%u.%u.%u", &major, &minor, &patch), 3);

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // For 1.4.2 the high dword is 0x00010004 and the low one 0x00020000, so the fourth version
    // part must be zero.
    EXPECT_EQ(fixed->dwFileVersionMS, major << 16 | minor);
    EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
    EXPECT_EQ(fixed->dwProductVersionMS, major << 16 | minor);
    EXPECT_EQ(fixed->dwProductVersionLS, patch << 16);

    // One string table: language neutral, code page 1200.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length));
    // Translation holds one language and code page pair as two WORDs, which is four bytes for
    // exactly one table.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(static_cast<const WORD*>(value)[0], 0);
    EXPECT_EQ(static_cast<const WORD*>(value)[1], 1200);

    const std::wstring version(HUB_VERSION_TEXT, HUB_VERSION_TEXT + std::strlen(HUB_VERSION_TEXT));
    const std::pair<const wchar_t*, std::wstring> strings[] = {
        {L"CompanyName", L"mirecastle"}, {L"FileDescription", L"Mirecastle Hub"}, {L"ProductName", L"Mirecastle Hub"},
        {L"FileVersion", version},       {L"ProductVersion", version},
    };
    for (const auto& [name, expected] : strings) {
        // 000004b0 is language 0000 with code page 0x04b0, which is 1200, matching the Translation
        // checked above.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\000004b0\\") + name;
        ASSERT_TRUE(VerQueryValueW(info.data(), query.c_str(), &value, &length)) << "missing " << name;
        EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), expected);
    }
}

// EnumResourceNamesW callback: it counts each name through the pointer passed as its last argument
// and returns TRUE to keep enumerating.
BOOL CALLBACK count_name(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

TEST_F(ProgramResources, ManifestIsTheCommonControlsDependencyAlone) {
    const std::string expected = read_file(hub::platform::path_from_utf8(HUB_WINDOWS_MANIFEST));
    ASSERT_FALSE(expected.empty());
    // The manifest resource must equal the file named by HUB_WINDOWS_MANIFEST byte for byte.
    EXPECT_EQ(resource(MAKEINTRESOURCEW(1), RT_MANIFEST), expected);
    int manifests = 0;
    EnumResourceNamesW(module_, RT_MANIFEST, count_name, reinterpret_cast<LONG_PTR>(&manifests));
    EXPECT_EQ(manifests, 1) << "no second manifest (from the toolchain) beside ours";

    EXPECT_NE(expected.find(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"), std::string::npos);
    for (const char* absent : {"requestedExecutionLevel", "dpiAware", "trustInfo", "compatibility"}) {
        EXPECT_EQ(expected.find(absent), std::string::npos) << absent;
    }
}

class ProgramImage : public ::testing::Test {
protected:
    template <typename T>
    T optional_header_field(std::size_t offset) const {
        // Reads a field of the 64-bit optional header, which follows the signature and file header
        // found at headers_.
        return little_endian_at<T>(image_, headers_ + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) + offset);
    }

    const std::string image_ = read_file(program);
    // e_lfanew, at a fixed place in the DOS header, gives the offset of the PE signature; a file
    // too short for it gives 0.
    const std::size_t headers_ = static_cast<std::size_t>(little_endian_at<LONG>(image_, offsetof(IMAGE_DOS_HEADER, e_lfanew)));
};

TEST_F(ProgramImage, IsAWindowsGuiProgram) {
    ASSERT_EQ(little_endian_at<DWORD>(image_, headers_), IMAGE_NT_SIGNATURE);
    EXPECT_EQ(optional_header_field<WORD>(offsetof(IMAGE_OPTIONAL_HEADER64, Subsystem)), IMAGE_SUBSYSTEM_WINDOWS_GUI)
        << "no console window";
}

// The main thread's stack: the executable's default on Windows, not the 2 MiB MinGW's
// linker would give.
TEST_F(ProgramImage, ReservesOneMiBForTheMainThreadsStack) {
    ASSERT_EQ(little_endian_at<DWORD>(image_, headers_), IMAGE_NT_SIGNATURE);
    ASSERT_EQ(optional_header_field<WORD>(offsetof(IMAGE_OPTIONAL_HEADER64, Magic)), IMAGE_NT_OPTIONAL_HDR64_MAGIC);
    // 1048576 bytes is exactly 1 MiB.
    EXPECT_EQ(optional_header_field<ULONGLONG>(offsetof(IMAGE_OPTIONAL_HEADER64, SizeOfStackReserve)), 1048576u);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The wide command line, read again: the program's path need not fit the ANSI code page.
    const std::vector<std::string> arguments = hub::platform::program_arguments(argc, argv);
    // Every argument not starting with --gtest is taken as the program. InitGoogleTest has already
    // removed the options it knows from argv, which is why argc must then be 2.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i].rfind("--gtest", 0) != 0) program = hub::platform::path_from_utf8(arguments[i]);
    }
    if (argc != 2 || program.empty()) {
        std::fprintf(stderr, "usage: windows_resources_test [gtest options] PROGRAM.exe\n");
        // 64 is the conventional exit code for wrong usage.
        return 64;
    }
    return RUN_ALL_TESTS();
}
