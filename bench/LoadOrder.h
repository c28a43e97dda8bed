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
