/*
 * Builds every function of utf8.hpp on one decoder, step, which reads a single sequence and
 * reports whether it was valid, its code point (U+FFFD when not) and how many bytes it covered.
 * decode_front, is_valid, with_replacement and to_code_points call step with surrogates refused.
 * to_utf16 calls it with surrogates carried, so the three-byte form of an unpaired surrogate
 * becomes that unit again. from_utf16 joins surrogate pairs where it can and encodes every other
 * unit through append, which checks no range.
 */
#include "text/utf8.hpp"

#include "text/byte_words.hpp"

namespace hub::utf8 {

namespace {

// The three UTF-8 bytes of U+FFFD.
constexpr std::string_view kReplacementBytes = "\xEF\xBF\xBD";

enum class Surrogates { refused, carried };

// The Encoding Standard's decoder for one sequence: the lead byte fixes the length and the
// range of the second byte (which excludes overlong forms, values beyond U+10FFFF and,
// unless carried, surrogates). A failed sequence covers the bytes read before the failure.
struct Step {
    bool ok;
    char32_t cp;
    std::size_t length;
};

// bytes must not be empty, since bytes[0] is read unchecked.
Step step(std::string_view bytes, Surrogates surrogates) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {true, lead, 1};
    std::size_t needed = 0;
    unsigned char lower = 0x80, upper = 0xBF;
    char32_t cp = 0;
    // C0 and C1 are left out: they can only begin overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        cp = lead & 0x0F;
        // E0 followed by a byte below A0 would be overlong, and ED followed by A0 to BF encodes
        // D800 to DFFF.
        if (lead == 0xE0) lower = 0xA0;
        if (lead == 0xED && surrogates == Surrogates::refused) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        cp = lead & 0x07;
        // F0 followed by a byte below 90 is overlong, and F4 followed by a byte above 8F exceeds
        // U+10FFFF.
        if (lead == 0xF0) lower = 0x90;
        if (lead == 0xF4) upper = 0x8F;
    } else {
        // Bytes 80 to BF, C0, C1 and F5 to FF cannot begin a sequence, so each becomes one
        // replacement on its own.
        return {false, kReplacement, 1};
    }
    std::size_t seen = 1;
    while (seen <= needed) {
        // seen counts only the bytes before the failing one, so the caller reads that byte again.
        // For E5 B7 41, 41 fails at seen 2 and is then decoded as 'A'.
        if (seen == bytes.size()) return {false, kReplacement, seen};
        const auto next = static_cast<unsigned char>(bytes[seen]);
        if (next < lower || next > upper) return {false, kReplacement, seen};
        // Only the second byte has a narrowed range; later bytes take 80 to BF.
        lower = 0x80;
        upper = 0xBF;
        // For E4 B8 AD: 4, then 0x138, then 0x4E2D.
        cp = (cp << 6) | (next & 0x3F);
        ++seen;
    }
    return {true, cp, seen};
}

void append_utf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
        return;
    }
    // For U+1F600: F600 gives D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

}  // namespace

std::optional<Decoded> decode_front(std::string_view bytes) {
    if (bytes.empty()) return std::nullopt;
    const Step s = step(bytes, Surrogates::refused);
    if (!s.ok) return std::nullopt;
    return Decoded{s.cp, s.length};
}

Decoded decode_front_replacing(std::string_view bytes) {
    const Step s = step(bytes, Surrogates::refused);
    return {s.cp, s.length};
}

bool is_valid(std::string_view bytes) {
    while (!bytes.empty()) {
        // Plain ASCII eight bytes at a time, then one.
        if (bytes.size() >= 8 && !words::any_high_bit(words::load(bytes.data()))) {
            bytes.remove_prefix(8);
            continue;
        }
        const Step s = step(bytes, Surrogates::refused);
        if (!s.ok) return false;
        bytes.remove_prefix(s.length);
    }
    return true;
}

std::string with_replacement(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const Step s = step(bytes, Surrogates::refused);
        if (s.ok) {
            out.append(bytes.substr(0, s.length));
        } else {
            // One U+FFFD for each failed step, which covers its maximal subpart.
            out.append(kReplacementBytes);
        }
        bytes.remove_prefix(s.length);
    }
    return out;
}

void append(std::string& out, char32_t cp) {
    // The value is not range-checked, so a lone surrogate such as D800 is written as ED A0 80,
    // which from_utf16 relies on.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::u32string to_code_points(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const Step s = step(bytes, Surrogates::refused);
        // A failed step yields U+FFFD here.
        out.push_back(s.cp);
        bytes.remove_prefix(s.length);
    }
    return out;
}

std::string from_code_points(std::u32string_view code_points) {
    std::string out;
    out.reserve(code_points.size());
    for (const char32_t cp : code_points) append(out, cp);
    return out;
}

std::u16string to_utf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        // Carried surrogates let ED A0 80 decode to D800 again instead of three replacements.
        const Step s = step(bytes, Surrogates::carried);
        append_utf16(out, s.cp);
        bytes.remove_prefix(s.length);
    }
    return out;
}

std::string from_utf16(std::u16string_view units) {
    std::string out;
    // Three bytes per unit is enough: a unit alone needs at most three, and a pair of units needs
    // four.
    out.reserve(units.size() * 3);
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        // A high surrogate is combined only when a low one follows; otherwise each unit is written
        // alone.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size()) {
            const char32_t low = units[i + 1];
            if (low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        append(out, cp);
    }
    return out;
}

}  // namespace hub::utf8
