/*
 * Implements TStringList over a vector of strings. Indexed reads, Put, Insert and Delete first
 * call CheckIndex, which throws std::out_of_range against a limit each caller chooses. GetText
 * joins the items with CR LF. SetText empties the list and refills it through ForEachLine, which
 * copies each line it finds.
 */
#include "platform/StringList.h"

#include <stdexcept>

TStringList::~TStringList() = default;

void TStringList::CheckIndex(int index, int limit) const {
    if (index < 0 || index >= limit)
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& TStringList::operator[](int index) const {
    CheckIndex(index, Count());
    return Items[static_cast<std::size_t>(index)];
}

void TStringList::Put(int index, const std::string& s) {
    CheckIndex(index, Count());
    Items[static_cast<std::size_t>(index)] = s;
}

int TStringList::Add(const std::string& s) {
    Items.push_back(s);
    return Count() - 1;
}

void TStringList::Insert(int index, const std::string& s) {
    // The limit is Count() + 1 so that Insert(Count(), s) appends: on a list of 3, index 3 passes
    // and index 4 throws.
    CheckIndex(index, Count() + 1);
    Items.insert(Items.begin() + index, s);
}

void TStringList::Delete(int index) {
    CheckIndex(index, Count());
    Items.erase(Items.begin() + index);
}

void TStringList::Clear() { Items.clear(); }

int TStringList::IndexOf(const std::string& s) const {
    for (int i = 0; i < Count(); ++i)
        if (Items[static_cast<std::size_t>(i)] == s) return i;
    return -1;
}

std::string TStringList::GetText() const {
    std::string out;
    for (const auto& s : Items) {
        out += s;
        out += "\r\n";
    }
    return out;
}

void TStringList::SetText(const std::string& text) {
    Items.clear();
    ForEachLine(text.data(), text.size(),
                [this](const char* p, std::size_t n) { Items.emplace_back(p, n); });
}
