#pragma once

#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quenbrook {

using Arguments = std::vector<std::string>;

// Wrong use of the command line; main prints the usage and exits with 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One option a command accepts: "--name", or "--name VALUE" when it has a value
// (then named `value` in messages, e.g. "FILE"), which may be optional.
struct OptionSpec
{
    std::string_view name;  // without the leading "--"
    std::string_view value; // empty for an option without a value
    bool valueOptional = false;  // "--name" alone, "--name=VALUE", or see OptionalValue
};

// A command's arguments, parsed alike for every command: options first, each
// at most once; "--" ends them, so that a file named "--x" can follow; the
// first argument that is not an option starts the operands, and an option after
// it is wrong usage, as is an unknown option, a value missing or empty (every
// value names a file or folder), or a value given to an option without one.
// "-h" and "--help" ask for the command's help. Raises UsageError.
class CommandLine
{
public:
    CommandLine(const Arguments& args, std::span<const OptionSpec> options);

    bool help() const { return m_help; }
    bool Has(std::string_view option) const;
    // The option's value; empty when it was not given.
    std::string Value(std::string_view option) const;
    // The value of an option whose value is optional: the one given with "=",
    // or else the first operand, when the option came right before it and
    // there is one operand more than the command's `operands`; that operand is
    // then no longer one. Empty when neither.
    std::string OptionalValue(std::string_view option, std::size_t operands);
    const Arguments& operands() const { return m_operands; }

private:
    bool m_help = false;
    std::map<std::string, std::string, std::less<>> m_given;
    const OptionSpec* m_rightBeforeOperands = nullptr;  // one with an optional value, given alone, last
    Arguments m_operands;
};

// Raises UsageError when `operand`, a file name, is empty: an unset variable in
// a script must not make it some other file.
const std::string& FileOperand(const std::string& operand, std::string_view name);

} // namespace quenbrook
