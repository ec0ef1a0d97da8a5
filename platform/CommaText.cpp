/*
 * Splits and joins comma text and parses 32-bit integers. Split treats blanks (bytes 1..32) as
 * separators alongside commas and unquotes double-quoted fields. Join quotes any field that would
 * otherwise split or change, so joined fields split back to themselves unless the last one is
 * empty.
 */
#include "platform/CommaText.h"

namespace {
// Byte 0 is not a blank, so it stays inside an unquoted field; JoinCommaText still quotes it
// because it tests bytes up to 32.
bool IsBlank(unsigned char c) { return c >= 1 && c <= 32; }

int HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::vector<std::string> SplitCommaText(const std::string& text) {
    std::vector<std::string> fields;
    const std::size_t n = text.size();
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < n && IsBlank(static_cast<unsigned char>(text[i]))) ++i;
    };
    skipBlanks();
    while (i < n) {
        std::string field;
        // Inside quotes, blanks and commas are kept, and a quote with no closing partner runs the
        // field to the end of the text.
        if (text[i] == '"') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    // A doubled quote stands for one quote character inside the field.
                    if (i + 1 < n && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;  // the closing quote
                    break;
                }
                field += text[i++];
            }
        } else {
            // An unquoted field ends at a comma or a blank, so "a b" gives two fields, a and b.
            const std::size_t start = i;
            while (i < n && text[i] != ',' && !IsBlank(static_cast<unsigned char>(text[i]))) ++i;
            field.assign(text, start, i - start);
        }
        fields.push_back(std::move(field));
        skipBlanks();
        // At most one comma is taken per field: ",," gives two empty fields, while "a," gives only
        // a.
        if (i < n && text[i] == ',') {
            ++i;
            skipBlanks();
        }
    }
    return fields;
}

std::string JoinCommaText(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (k > 0) out += ',';
        const std::string& f = fields[k];
        // An empty field is written bare, so a trailing empty field disappears when the text is
        // split again.
        bool quote = false;
        for (const char c : f)
            if (static_cast<unsigned char>(c) <= 32 || c == '"' || c == ',') {
                quote = true;
                break;
            }
        if (!quote) {
            out += f;
            continue;
        }
        out += '"';
        for (const char c : f) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

bool TryStrToInt(const std::string& text, std::int32_t& value) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && IsBlank(static_cast<unsigned char>(text[i]))) ++i;
    if (i == n) return false;

    std::size_t hexStart = std::string::npos;
    // A lone $, x or X also opens hex; the rest of the text must be 1 to 8 hex digits, with no
    // sign and no trailing blanks.
    if (text[i] == '$' || text[i] == 'x' || text[i] == 'X')
        hexStart = i + 1;
    else if (text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        hexStart = i + 2;
    if (hexStart != std::string::npos) {
        const std::size_t digits = n - hexStart;
        if (digits < 1 || digits > 8) return false;
        std::uint32_t v = 0;
        for (std::size_t k = hexStart; k < n; ++k) {
            const int d = HexDigit(static_cast<unsigned char>(text[k]));
            if (d < 0) return false;
            v = v << 4 | static_cast<std::uint32_t>(d);
        }
        // Eight hex digits fill all 32 bits and read as two's complement, so $FFFFFFFF gives -1.
        value = static_cast<std::int32_t>(v);
        return true;
    }

    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    if (i == n) return false;
    // Accumulated as a magnitude; stops growing past the range so that a long
    // run of digits cannot overflow.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t v = 0;
    for (; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        if (v > limit) return false;
    }
    // The negative limit is one larger, so "-2147483648" gives v = 2147483648, whose negation fits
    // in int32.
    value = static_cast<std::int32_t>(negative ? -v : v);
    return true;
}
