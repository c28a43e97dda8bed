#pragma once

// The shape of the generated load order, shared by the generator and the driver.

#include <cstddef>
#include <string>

namespace LoadOrder {

constexpr int kPlugins = 300;
constexpr int kBigPlugins = 15;             // 20 to 100 MB each; the rest stay under 1 MB
constexpr std::size_t kBigFileRecords = 50000;
constexpr std::size_t kBigFileBytes = 80u << 20;
constexpr int kBigFileLists = 1500;
constexpr int kListNames = 3000;           // names the plugins' lists draw from
const int kMasterSizes[] = {1500, 5000, 10000, 20000};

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
