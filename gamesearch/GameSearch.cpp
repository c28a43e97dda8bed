/*
 * Builds the message for a failed search, one line for each place in lookedAt.
 */
#include "gamesearch/GameSearch.h"

namespace quenbrook {

std::string GameSearch::Describe() const
{
    std::string text = "The Morrowind installation was not found. Looked at:";
    for (const std::string& line : lookedAt)
        text += "\n" + line;
    return text;
}

} // namespace quenbrook
