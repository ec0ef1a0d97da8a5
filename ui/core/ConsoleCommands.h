#pragma once
// Commands of the console front end: a line that begins with "/" and whose
// first word names a known command ("/teach on") runs that command instead
// of being said. Every other line, "/abc" and "/ teach" included, is a
// phrase as before. Front ends and later features add their commands here.
#include <functional>
#include <string>
#include <vector>

class TConsoleCommands {
public:
    // Runs the command with the rest of the line after the name, trimmed of
    // blanks ("" when there is none).
    using THandler = std::function<void(const std::string& args)>;

    // Adds a command. name is the word after "/" (compared exactly); usage
    // is how it is typed and help what it does, both UTF-8 for /help.
    void Add(const std::string& name, const std::string& usage, const std::string& help, THandler handler);

    // Runs line (UTF-8, no line break) as a command when it is one; returns
    // false, having done nothing, when it is a phrase.
    bool Run(const std::string& line) const;

    // One line per command in the order added: usage, then help, each line
    // ending with a line break.
    std::string HelpText() const;

private:
    struct TCommand {
        std::string Name, Usage, Help;
        THandler Handler;
    };
    std::vector<TCommand> Commands;
};
