#include "gamesearch/GameSearch.h"

#include <array>

namespace quenbrook {

const std::vector<RegistryPlace>& GameRegistryPlaces()
{
    static const std::vector<RegistryPlace> places{
        {"Software\\Bethesda Softworks\\Morrowind", "Installed Path"},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Steam App 22320", "InstallLocation"},
        {"Software\\GOG.com\\Games\\1435828767", "path"},
        {"Software\\GOG.com\\Games\\1440163901", "path"},
    };
    return places;
}

std::string Wow6432Key(const std::string& key)
{
    const std::string software = "Software\\";
    return software + "Wow6432Node\\" + key.substr(software.size());
}

void SearchRegistry(const std::function<RegistryRead(const std::string& key, const std::string& value, bool wow32)>& read,
                    const std::function<std::optional<std::string>(const std::string& path, std::string& why)>& toFolder,
                    const std::string& where, GameSearch& search)
{
    for (const RegistryPlace& place : GameRegistryPlaces()) {
        // What the view that came furthest held; the 32-bit view wins a tie.
        std::string best = "no such key (nor under Software\\Wow6432Node)";
        std::string bestKey = place.key;
        auto bestResult = RegistryRead::Result::NoKey;
        for (bool wow32 : {true, false}) {
            RegistryRead got = read(place.key, place.value, wow32);
            std::string why;
            if (got.result == RegistryRead::Result::Text) {
                if (got.text.empty()) {
                    why = "the value is empty";
                } else if (std::optional<std::string> folder = toFolder(got.text, why)) {
                    search.folder = *folder;
                    search.source = where + ": HKEY_LOCAL_MACHINE\\" + (wow32 ? Wow6432Key(place.key) : place.key) +
                                    ", \"" + place.value + "\"";
                    return;
                }
            } else if (got.result == RegistryRead::Result::NotText) {
                why = "the value is not text";
            } else if (got.result == RegistryRead::Result::NoValue) {
                why = "no such value";
            }
            if (got.result > bestResult) {
                bestResult = got.result;
                best = why;
                bestKey = wow32 ? Wow6432Key(place.key) : place.key;
            }
        }
        search.lookedAt.push_back(where + ": HKEY_LOCAL_MACHINE\\" + bestKey + ", \"" + place.value + "\": " + best);
    }
}

std::string GameSearch::Describe() const
{
    std::string text = "The Morrowind installation was not found. Looked at:";
    for (const std::string& line : lookedAt)
        text += "\n" + line;
    return text;
}

GameSearch FindGame()
{
#ifdef _WIN32
    return FindGameInRegistry();
#else
    return FindGameInWine(WinePlaces::FromEnvironment());
#endif
}

} // namespace quenbrook
