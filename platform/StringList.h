#pragma once
// Ordered list of byte strings, duplicates allowed, never sorted.
// Indices run from 0 to Count() - 1; an index outside that range throws
// std::out_of_range ("List index out of bounds (N)").
#include <string>
#include <vector>

class TStringList {
public:
    TStringList() = default;
    TStringList(const TStringList&) = default;
    TStringList& operator=(const TStringList&) = default;
    virtual ~TStringList();

    int Count() const { return static_cast<int>(Items.size()); }
    const std::string& operator[](int index) const;
    void Put(int index, const std::string& s);

    virtual int Add(const std::string& s);  // appends, returns its index
    void Insert(int index, const std::string& s);  // 0 <= index <= Count()
    void Delete(int index);
    void Clear();
    int IndexOf(const std::string& s) const;  // first exact match, or -1

    // The list as text: every line followed by CR LF.
    std::string GetText() const;
    // Replaces the list by the lines of text: CR LF, a lone CR and a lone LF
    // each end a line; a last line without a break is still a line; a break
    // at the very end adds no empty line; the text ends at its first NUL.
    void SetText(const std::string& text);

    const std::vector<std::string>& Lines() const { return Items; }

private:
    void CheckIndex(int index, int limit) const;
    std::vector<std::string> Items;
};

// The line splitting of SetText, on its own: calls onLine(begin, length) for
// every line of text[0, size) in order, without copying.
template <class F>
void ForEachLine(const char* text, std::size_t size, F&& onLine) {
    std::size_t i = 0, start = 0;
    while (i < size) {
        const char c = text[i];
        if (c == '\0') break;
        if (c == '\r' || c == '\n') {
            onLine(text + start, i - start);
            if (c == '\r' && i + 1 < size && text[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (i > start) onLine(text + start, i - start);
}
