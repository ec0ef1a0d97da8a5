#pragma once
// The answer to "why this reply?": the block the last reply came from, its
// rating, and the best other candidates, as text for the window and the
// console (Windows-1251 lines, each ending with "\n").
#include <string>

struct TReplyReport;

// Reads the memory files again only to give each block its line number
// (the blocks before it do not move when a file grows); a file that cannot
// be read just leaves the line numbers out.
std::string WhyText(const TReplyReport& report);
