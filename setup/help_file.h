// The help text file "tarvxhlx.txt" and the table of help topics.
//
// A topic starts at a header line whose first two characters read as its number
// («07 Source», « 7», «7 x»), runs over the following lines and ends at the first line
// that begins with "*" or at the end of the file. The topic's text is its lines joined,
// each preceded by one blank. The scan does not know where other topics end, so a text
// line that happens to begin with the digits of the requested topic is taken as its header.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvxset {

inline constexpr int kFirstTopic = 1;
inline constexpr int kLastTopic = 30;
inline constexpr std::string_view kHelpFileName = "tarvxhlx.txt";

// The title of a topic; empty for the topics without one and outside 1 to 30.
std::string_view TopicTitle(int topic);

// The number that the first two characters of a line give, or -1 when they hold none:
// leading blanks are skipped, digits are read up to the first other character.
int HeaderNumber(std::string_view line);

// The text of `topic`, empty when the file does not hold it; nullopt when reading fails.
std::optional<std::string> ReadHelpTopic(std::istream& in, int topic);

// Where the help file is looked for, in order. With TARVX set only its directory counts;
// otherwise the current directory, then the directories the program is installed in.
std::vector<std::string> HelpFileCandidates(const char* tarvx_env, const std::string& exe_dir);

// The text of a topic read from the first candidate that opens, or nullopt when none does
// (the caller then says that the help file was not found).
std::optional<std::string> LoadHelpTopic(const std::vector<std::string>& candidates, int topic);

// "TOPIC : " followed by the title.
std::string TopicLine(int topic);

// Breaks a text into lines of at most `width` characters at blanks; a word longer than
// the width is cut. Used to show the one-line topic text in a window.
std::vector<std::string> WrapText(std::string_view text, size_t width);

}  // namespace tarvxset
