#include "gamesearch/GameRegistry.h"

#ifdef _WIN32
#include "platform/Utf8Path.h"
#include "platform/WindowsRegistry.h"

#include <filesystem>
#endif

namespace quenbrook {

const std::vector<RegistryPlace>& GameRegistryPlaces()
{
    static const std::vector<RegistryPlace> places{
        {"Software\\Bethesda Softworks\\Morrowind", "Installed Path"},
        {"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Steam App " + std::string(kSteamApp),
         "InstallLocation"},
        {"Software\\GOG.com\\Games\\1435828767", "path"},
        {"Software\\GOG.com\\Games\\1440163901", "path"},
    };
    return places;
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

#ifdef _WIN32

GameSearch FindGameInRegistry()
{
    GameSearch search;
    auto toFolder = [](const std::string& path, std::string& why) -> std::optional<std::string> {
        std::error_code ec;
        if (std::filesystem::is_directory(PathFromUtf8(path), ec))
            return path;
        why = path + " is not a folder";
        return std::nullopt;
    };
    SearchRegistry(ReadRegistryValue, toFolder, "registry", search);
    return search;
}

#endif

} // namespace quenbrook
