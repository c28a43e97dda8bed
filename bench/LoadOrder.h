#pragma once

// The shapes of the generated load orders, shared by the generator and the driver.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace LoadOrder {

// Today's load order: mods' versions of the big file's lists, 1 GB in all.
constexpr int kPlugins = 300;
constexpr int kBigPlugins = 15;             // 20 to 100 MB each; the rest stay under 1 MB
constexpr std::size_t kBigFileRecords = 50000;
constexpr std::size_t kBigFileBytes = 80u << 20;
constexpr int kBigFileLists = 1500;
constexpr int kListNames = 3000;           // names the plugins' lists draw from

// Load orders where most lists are distinct, so that the master grows large:
// each plugin carries up to 300 lists, mostly of its own names.
constexpr int kMostOwnLists = 300;
struct ManyLists
{
    int plugins;
    std::size_t otherBytes;  // the mean of each plugin's records of other kinds
    std::uint64_t seed;
};

// A game folder of its own: the INI file, "Data Files" and the masters to
// merge into.
struct Shape
{
    std::string folder;  // under the folder given to the generator and the driver
    std::string title;
    std::optional<ManyLists> manyLists;  // none: today's load order, the big file first
    std::vector<int> masters;            // the masters' sizes, in lists
};

inline std::vector<Shape> Shapes()
{
    return {
        {"big-files", "300 plugins and the big file", std::nullopt, {1500, 5000, 10000, 20000}},
        {"many-lists-1000", "1,000 plugins of lists of their own", ManyLists{1000, 72u << 10, 1000}, {1500}},
        {"many-lists-200", "200 plugins of lists of their own", ManyLists{200, 1430u << 10, 200}, {1500}},
    };
}

inline std::string BigFileName() { return "Bench Master.esp"; }
inline std::string PluginName(int i) { return "Bench Plugin " + std::to_string(i) + ".esp"; }
inline std::string MasterName(int lists) { return "levelled-master-" + std::to_string(lists) + ".esp"; }
inline std::string IniName() { return "Morrowind.ini"; }
inline std::string DataFolder() { return "Data Files"; }

} // namespace LoadOrder

// The load order of many small plugins that the window's benchmark runs "Merge
// All Loaded Plugins" over: a game folder installed in a Wine prefix of its own.
namespace ManyPlugins {

constexpr int kPlugins = 3000;
const int kMasterSizes[] = {10, 6002, 60000};

inline std::string GameFolder() { return "game"; }
inline std::string WinePrefix() { return "wine"; }
// The install path on the prefix's drive D: (the load order's folder), as Wine's registry file spells it.
inline std::string InstalledPath() { return "D:\\\\game"; }
inline std::string PluginName(int i) { return "Small Plugin " + std::to_string(i) + ".esp"; }

} // namespace ManyPlugins
