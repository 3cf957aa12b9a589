/*
 * Parses watch texts from the command line or standard input without a program behind them.
 * ReadOptions takes the leading "--" options and keeps every argument after them as a text.
 * ParseWatchTexts builds one parser whose type names are the --type names, and Answer prints each
 * text's tree, the parser's error report, or with --normalise the normalised pieces. Answers go to
 * standard output and traces to standard error, and the exit code tells whether every text was
 * answered.
 */
#include "qelhostparse.h"

#include "qelhostanswers.h"

#include <watchnormalize.h>
#include <watchparser.h>
#include <watchtreetext.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

struct ParseOptions {
    std::set<std::string> types;
    int mode = 0;
    bool normalise = false;
    std::vector<std::string> texts;
};

bool ReadOptions(int argc, char **argv, ParseOptions &options)
{
    int i = 0;
    // Options end at the first argument not starting with "--", so "--type T x --mode 1" gives the
    // texts "x", "--mode" and "1".
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        const std::string option = argv[i];
        if (option == "--type" && i + 1 < argc)
            options.types.insert(argv[++i]);
        else if (option == "--mode" && i + 1 < argc && (std::strcmp(argv[i + 1], "0") == 0 || std::strcmp(argv[i + 1], "1") == 0))
            options.mode = argv[++i][0] - '0';
        else if (option == "--normalise")
            options.normalise = true;
        else
            return false;
    }
    options.texts.assign(argv + i, argv + argc);
    return !options.texts.empty();
}

// The names given on the command line are the program's types.
class CGivenTypeNames : public CWatchTypeNames {
public:
    explicit CGivenTypeNames(const std::set<std::string> &types) : m_types(types) {}
    BOOL IsTypeName(LPCSTR name) override { return m_types.count(name) != 0; }

private:
    // Held by reference, so the set must outlive this object, as options.types does in
    // ParseWatchTexts.
    const std::set<std::string> &m_types;
};

// Prints the answer for one text; false when it did not parse.
bool Answer(CQelWatchParser &parser, const ParseOptions &options, const std::string &text)
{
    if (options.normalise) {
        CString expression(text.c_str()), format;
        CString inner = NormalizeWatchExpression(expression, format, options.mode);
        // The first two columns are expression and format as the call leaves them, the third is
        // the text it returns.
        std::printf("%s\t%s\t%s\n", QelHost::Escaped(static_cast<LPCSTR>(expression)).c_str(),
                    QelHost::Escaped(static_cast<LPCSTR>(format)).c_str(),
                    QelHost::Escaped(static_cast<LPCSTR>(inner)).c_str());
        return true;
    }
    WatchParseNode *root = parser.Parse(text.c_str(), options.mode);
    // The trace is written before the result is checked, so a failed parse still shows how far it
    // got.
    std::fputs(parser.GetTrace().c_str(), stderr);
    if (root == nullptr) {
        // The report goes to standard output, where it takes the place of the tree line.
        std::fputs(parser.GetErrorReport().c_str(), stdout);
        return false;
    }
    std::printf("%s\n", WatchTreeText(root).c_str());
    return true;
}

} // namespace

int ParseWatchTexts(int argc, char **argv)
{
    ParseOptions options;
    if (!ReadOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: qelhost parse [--type NAME]... [--mode 1] [--normalise] TEXT...\n");
        return 2;
    }
    CGivenTypeNames types(options.types);
    CQelWatchParser parser(CAddressValue(), &types);
    bool allParsed = true;
    for (const std::string &text : options.texts) {
        // A "-" reads standard input to its end; a second "-" finds nothing more to read.
        if (text != "-") {
            // Answer comes before the &&, so every text is answered even after one has failed.
            allParsed = Answer(parser, options, text) && allParsed;
            continue;
        }
        std::string line;
        while (std::getline(std::cin, line))
            allParsed = Answer(parser, options, line) && allParsed;
    }
    std::fflush(stdout);
    return allParsed ? 0 : 1;
}
