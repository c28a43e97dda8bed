/*
 * Splits the arguments into options, checked against the command's table, and the operands after
 * them, and throws UsageError at the first one that does not fit. The constructor does all the
 * parsing, and the lookups then read what it stored. OptionalValue alone changes that state later:
 * it may take away the first operand, so a command must call it before it counts or uses its
 * operands.
 */
#include "cli/CommandLine.h"

#include <algorithm>

namespace quenbrook {

namespace {

// The result points into the caller's table. The constructor keeps such a pointer in
// m_rightBeforeOperands, so the table must outlive the CommandLine.
const OptionSpec* Find(std::span<const OptionSpec> options, std::string_view name)
{
    auto it = std::find_if(options.begin(), options.end(), [&](const OptionSpec& o) { return o.name == name; });
    return it == options.end() ? nullptr : &*it;
}

// A lone "-" is an operand, and so is an empty argument.
bool LooksLikeOption(const std::string& arg)
{
    return arg.size() > 1 && arg[0] == '-';
}

std::string EmptyValue(const OptionSpec& spec)
{
    return "--" + std::string(spec.name) + " " + std::string(spec.value) + " may not be empty";
}

} // namespace

CommandLine::CommandLine(const Arguments& args, std::span<const OptionSpec> options)
{
    std::size_t i = 0;
    bool optionsEnded = false;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            optionsEnded = true;
            ++i;
            break;
        }
        // Leaves i on this argument, so that the second loop takes it as the first operand.
        if (!LooksLikeOption(arg))
            break;
        if (arg == "-h" || arg == "--help") {
            m_help = true;
            continue;
        }
        if (!arg.starts_with("--"))
            throw UsageError("unknown option " + arg);
        // Splits at the first "=", so a value may contain more of them: "--ini=a=b" has equals =
        // 5, which gives the name "ini" and the value "a=b".
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const std::string shown = "--" + name;
        const OptionSpec* spec = Find(options, name);
        if (!spec)
            throw UsageError("unknown option " + shown);
        if (m_given.contains(name))
            throw UsageError(shown + " given more than once");
        // A later option cancels the claim of an earlier one, as the operands no longer come right
        // after that one.
        m_rightBeforeOperands = nullptr;
        std::string value;
        if (spec->value.empty()) {
            if (equals != std::string::npos)
                throw UsageError(shown + " takes no value");
        } else if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
            if (value.empty())
                throw UsageError(EmptyValue(*spec));
        } else if (spec->valueOptional) {
            // Whether the next argument is the value or an operand depends on the operand count,
            // which is not known yet; OptionalValue decides.
            m_rightBeforeOperands = spec;
        } else if (i + 1 < args.size()) {
            // The next argument is taken as it stands, even when it starts with "-".
            value = args[++i];
            if (value.empty())
                throw UsageError(EmptyValue(*spec));
        } else {
            throw UsageError(shown + " needs a value");
        }
        m_given.emplace(name, std::move(value));
    }
    // With "--" in between, the first operand does not directly follow the option.
    if (optionsEnded)
        m_rightBeforeOperands = nullptr;
    for (; i < args.size(); ++i) {
        if (!optionsEnded && LooksLikeOption(args[i]))
            throw UsageError("option " + args[i] + " after a file name: options come first, and -- ends them");
        m_operands.push_back(args[i]);
    }
}

std::string CommandLine::OptionalValue(std::string_view option, std::size_t operands)
{
    // For a command with one operand, "--openmw a b" leaves two, so "a" becomes the value and "b"
    // stays. "--openmw b" leaves just one, which remains the operand, and the value is empty.
    std::string value = Value(option);
    if (!value.empty() || !m_rightBeforeOperands || m_rightBeforeOperands->name != option ||
        m_operands.size() <= operands)
        return value;
    value = m_operands.front();
    m_operands.erase(m_operands.begin());
    if (value.empty())
        throw UsageError(EmptyValue(*m_rightBeforeOperands));
    return value;
}

// Also true for an option given without a value, for which Value returns an empty string.
bool CommandLine::Has(std::string_view option) const
{
    return m_given.find(option) != m_given.end();
}

std::string CommandLine::Value(std::string_view option) const
{
    auto it = m_given.find(option);
    return it == m_given.end() ? std::string() : it->second;
}

const std::string& FileOperand(const std::string& operand, std::string_view name)
{
    if (operand.empty())
        throw UsageError(std::string(name) + " may not be empty");
    return operand;
}

} // namespace quenbrook
