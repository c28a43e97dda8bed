#pragma once

// Names for the cases of value-parameterized suites, made from what each case
// is, so that a test's name says which case failed:
//
//   INSTANTIATE_TEST_SUITE_P(Cases, BusyTest, testing::Values(...), NamedBy(&BusyCase::what));
//   INSTANTIATE_TEST_SUITE_P(Modes, PermissionTest, testing::Values(...), NamedBy([](mode_t m) { ... }));

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

// A description as a test name: its letters and digits, each run of anything
// else one '_' ("a line, not key=value" gives "a_line_not_key_value"), and a
// sign before a number "minus" ("level -1" gives "level_minus_1").
inline std::string TestName(std::string_view text)
{
    const auto byte = [&](std::size_t at) { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0; };
    std::string name;
    for (std::size_t at = 0; at < text.size(); ++at)
        if (std::isalnum(byte(at)))
            name += text[at];
        else if (text[at] == '-' && (at == 0 || !std::isalnum(byte(at - 1))) && std::isdigit(byte(at + 1)))
            name += name.empty() || name.back() == '_' ? "minus_" : "_minus_";
        else if (!name.empty() && name.back() != '_')
            name += '_';
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

// Text in which the characters themselves are the point (a path, a line of a
// file) with each one that a name cannot hold spelt as a word: "../a.esp\n"
// gives "dot dot slash a dot esp LF".
inline std::string SpeltOut(std::string_view text)
{
    static const std::map<char, const char*> kWords = {
        {'\0', "NUL"}, {'\t', "TAB"}, {'\n', "LF"}, {'\r', "CR"}, {' ', "blank"}, {'.', "dot"}, {'/', "slash"},
        {'\\', "backslash"}, {':', "colon"}, {'=', "equals"}, {'"', "quote"}, {'-', "dash"}, {'_', "underscore"}};
    std::string spelt;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const auto word = kWords.find(c);
        if (std::isalnum(byte))
            spelt += c;
        else if (word != kWords.end())
            spelt += std::string(" ") + word->second + " ";
        else
            spelt += std::string(" x") + "0123456789ABCDEF"[byte >> 4] + "0123456789ABCDEF"[byte & 15] + " ";
    }
    return spelt;
}

// `name`, or where an earlier case of this parameter type (in any suite) took
// it, `name` and the case's index. GoogleTest asks for each case's name once
// for every test of its suite, always in the same order, so a case keeps its
// name throughout.
template <typename Param>
std::string UniqueTestName(std::string name, std::size_t index)
{
    static std::map<std::string, std::size_t> takenBy;
    if (name.empty())
        name = std::to_string(index);
    for (;;) {
        if (takenBy.try_emplace(name, index).first->second == index)
            return name;
        name += "_" + std::to_string(index);
    }
}

// The name generator of a suite: each case named by `describe`, a member
// holding the case's description or a function of the case returning text.
template <typename Describe>
auto NamedBy(Describe describe)
{
    return [describe](const auto& info) {
        using Param = std::decay_t<decltype(info.param)>;
        return UniqueTestName<Param>(TestName(std::invoke(describe, info.param)), info.index);
    };
}
