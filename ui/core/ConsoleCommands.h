#pragma once
// Commands of the console front end. A line that begins with "/" and a
// letter ("/teach on", "/foo") is a command, never a phrase: a known one
// runs, an unknown one is refused with a pointer to /help, and neither is
// said to the program, logged or learned, whether it succeeds or fails.
// Every other line ("/ teach", "/)", "//") is a phrase. Front ends and
// later features add their commands here.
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

    // True when line (UTF-8, no line break) is a command, known or not.
    static bool IsCommand(const std::string& line);
    // Runs line as a command when it names a known one; returns false,
    // having done nothing, otherwise. An error of the handler propagates.
    bool Run(const std::string& line) const;
    // The answer to a command no handler knows (UTF-8, one line with its
    // break): "Неизвестная команда: /foo. Список команд: /help".
    static std::string UnknownText(const std::string& line);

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
