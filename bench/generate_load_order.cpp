// Writes a deterministic load order for the benchmarks: an 80 MB file of many
// record kinds, 300 plugins of spread sizes sharing list names with it and with
// each other, the game's INI file naming them, and leveled-list masters of
// several sizes. With --many, the window's load order instead: 3,000 small
// plugins in a game folder that a Wine prefix of its own records, and masters
// of 10 to 60,000 lists. Nothing comes from the game.

#include "Format.h"
#include "LeveledListArray.h"
#include "LoadOrder.h"
#include "SaveFile.h"
#include "Writer.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fixed generator, so that every machine writes the same bytes.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed * 2862933555777941757ull + 3037000493ull) {}
    std::uint64_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

private:
    std::uint64_t m_state;
};

using Bytes = std::vector<std::uint8_t>;

const char* const kRecordTypes[] = {"NPC_", "CELL", "DIAL", "INFO", "SCPT", "MISC", "WEAP", "ARMO",
                                    "CREA", "BOOK", "STAT", "LAND", "PGRD", "CONT", "ALCH", "SPEL"};
// Text of books and dialogue: mostly small letters, some names, now and then a
// word that starts like a list record.
const char* const kWords[] = {"the", "of", "and", "to", "a", "in", "is", "you", "that", "it", "he", "was", "for",
                              "on", "are", "as", "with", "his", "they", "at", "be", "this", "have", "from",
                              "guard", "silt strider", "scamp", "ashlander", "temple", "house", "outlander",
                              "Balmora", "Vivec", "Caldera", "Dwemer", "Telvanni", "Redoran", "Hlaalu", "Ald'ruhn",
                              "Lord", "Llethan", "Larrius", "Level", "LEVEL", "LEVI"};

void PutU32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A record of another kind: an id, then text and binary data of about `size` bytes.
void OtherRecord(Bytes& out, Random& rng, std::size_t size, std::size_t serial)
{
    const std::size_t start = out.size();
    std::string type = kRecordTypes[rng.Below(std::size(kRecordTypes))];
    out.insert(out.end(), type.begin(), type.end());
    out.resize(start + Format::kRecordHeaderSize, 0);
    std::string id = "bench_" + type + "_" + std::to_string(serial);
    out.insert(out.end(), {'N', 'A', 'M', 'E'});
    PutU32(out, static_cast<std::uint32_t>(id.size() + 1));
    out.insert(out.end(), id.begin(), id.end());
    out.push_back(0);
    const std::size_t dataStart = out.size();
    out.insert(out.end(), {'D', 'A', 'T', 'A'});
    PutU32(out, 0);
    while (out.size() - start < size) {
        if (rng.Below(3) == 0) {
            // Names and capitals are rarer than the small words before them.
            std::size_t pick = rng.Below(std::size(kWords));
            if (pick >= 24 && rng.Below(4) != 0)
                pick = rng.Below(24);
            std::string w = kWords[pick];
            out.insert(out.end(), w.begin(), w.end());
            out.push_back(' ');
        } else {
            std::uint64_t r = rng.Next();
            for (int i = 0; i < 8; ++i)
                out.push_back(static_cast<std::uint8_t>(r >> (8 * i)));
        }
    }
    std::uint32_t sub = static_cast<std::uint32_t>(out.size() - dataStart - Format::kSubrecordHeaderSize);
    for (int i = 0; i < 4; ++i)
        out[dataStart + 4 + i] = static_cast<std::uint8_t>(sub >> (8 * i));
    std::uint32_t recordSize = static_cast<std::uint32_t>(out.size() - start - Format::kRecordHeaderSize);
    for (int i = 0; i < 4; ++i)
        out[start + Format::kRecordSizeOffset + i] = static_cast<std::uint8_t>(recordSize >> (8 * i));
}

// The list of that name as the game's master file has it: the same for every
// file, ordered by level as the game's editor leaves it.
CLeveledList BaseList(int nameIndex)
{
    Random rng(1000003u + static_cast<std::uint64_t>(nameIndex));
    CLeveledList l;
    l.m_bCreature = nameIndex % 3 == 0;
    l.m_strName = (l.m_bCreature ? "bench_lev_c_" : "bench_lev_i_") + std::to_string(nameIndex);
    l.m_bAllLevels = static_cast<int>(rng.Below(2));
    l.m_bEachItem = l.m_bCreature ? 0 : static_cast<int>(rng.Below(2));
    l.m_nChanceNone = static_cast<int>(rng.Below(50));
    std::size_t entries = 1 + rng.Below(30);
    int level = 1;
    for (std::size_t i = 0; i < entries; ++i) {
        level += static_cast<int>(rng.Below(3));
        l.AppendEntry(level, (l.m_bCreature ? "bench_crea_" : "bench_item_") + std::to_string(rng.Below(5000)));
    }
    return l;
}

// A mod's version of a list: the base list with a few entries of its own put
// in by level, now and then one of the base entries left out.
CLeveledList ModdedList(Random& rng, int nameIndex)
{
    CLeveledList base = BaseList(nameIndex);
    CLeveledList l = base;
    l.m_entries.clear();
    for (const LeveledEntry& e : base.m_entries)
        if (rng.Below(12) != 0)
            l.AppendEntry(e.m_nLevel, e.m_strId);
    std::size_t own = rng.Below(6);
    for (std::size_t i = 0; i < own; ++i) {
        LeveledEntry e{static_cast<int>(1 + rng.Below(60)),
                       (l.m_bCreature ? "bench_mod_crea_" : "bench_mod_item_") + std::to_string(rng.Below(20000)), 0};
        l.InsertByLevel(e);
    }
    for (LeveledEntry& e : l.m_entries)
        e.m_bAdded = 0;
    return l;
}

// Picks list names: mostly among the first ones (shared with the big file and
// with each other), some from the whole pool.
int ListName(Random& rng)
{
    return static_cast<int>(rng.Below(4) ? rng.Below(LoadOrder::kBigFileLists) : rng.Below(LoadOrder::kListNames));
}

// `baseLists`: the file holds the base lists themselves, as the game's master
// file does; otherwise mods' versions of lists drawn at random.
void WritePlugin(const fs::path& path, Random& rng, std::size_t records, std::size_t bytes, int lists,
                 bool baseLists = false)
{
    int made = 0;
    auto nextList = [&] { return baseLists ? BaseList(made++) : ModdedList(rng, ListName(rng)); };
    Bytes body;
    body.reserve(bytes + (1u << 20));
    std::size_t perRecord = records ? bytes / records : 0;
    std::size_t written = 0;
    for (std::size_t r = 0; r < records; ++r) {
        // Lists stand among the other records, spread through the file.
        while (written < static_cast<std::size_t>(lists) && rng.Below(records) < static_cast<std::size_t>(lists)) {
            Bytes rec = ListRecord(nextList());
            body.insert(body.end(), rec.begin(), rec.end());
            ++written;
        }
        OtherRecord(body, rng, perRecord / 2 + rng.Below(perRecord + 1), r);
    }
    for (; written < static_cast<std::size_t>(lists); ++written) {
        Bytes rec = ListRecord(nextList());
        body.insert(body.end(), rec.begin(), rec.end());
    }
    SaveFile file(path.string());
    Bytes header = HeaderRecord(static_cast<std::uint32_t>(records + static_cast<std::size_t>(lists)));
    file.Write(header.data(), header.size());
    file.Write(body.data(), body.size());
    file.Commit();
}

void WriteMaster(const fs::path& path, int lists)
{
    CLeveledListArray master;
    for (int i = 0; i < lists; ++i)
        master.Add(std::make_unique<CLeveledList>(BaseList(i)));
    WritePluginFile(path.string(), master);
}

void WriteManyPlugins(const fs::path& out)
{
    const fs::path game = out / ManyPlugins::GameFolder();
    const fs::path data = game / LoadOrder::DataFolder();
    fs::create_directories(data);
    Random rng(2027);
    std::ofstream ini(game / LoadOrder::IniName(), std::ios::binary);
    ini << "[Game Files]\r\nGameFile0=Morrowind.esm\r\n";
    for (int i = 0; i < ManyPlugins::kPlugins; ++i) {
        // 4 to 32 KB, a handful of lists each, now and then none.
        const std::size_t size = (std::size_t{4096} << rng.Below(3)) + rng.Below(4096);
        const int lists = rng.Below(8) == 0 ? 0 : static_cast<int>(1 + rng.Below(12));
        WritePlugin(data / ManyPlugins::PluginName(i), rng, std::max<std::size_t>(1, size / 1700), size, lists);
        ini << "GameFile" << (i + 1) << "=" << ManyPlugins::PluginName(i) << "\r\n";
    }
    ini << "\r\n[General]\r\n";

    // Wine's layout: drive D: is the load order's folder, the install path D:\game.
    const fs::path prefix = out / ManyPlugins::WinePrefix();
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink("../..", prefix / "dosdevices" / "d:");
    std::ofstream reg(prefix / "system.reg", std::ios::binary);
    reg << "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
           "[Software\\\\Bethesda Softworks\\\\Morrowind] 1700000000\n"
           "\"Installed Path\"=\"" << ManyPlugins::InstalledPath() << "\"\n";

    for (int lists : ManyPlugins::kMasterSizes)
        WriteMaster(out / LoadOrder::MasterName(lists), lists);
}

} // namespace

int main(int argc, char** argv)
{
    const bool many = argc == 3 && std::string(argv[1]) == "--many";
    if (argc != 2 && !many) {
        std::cerr << "usage: bench-generate [--many] FOLDER\n";
        return 2;
    }
    try {
        if (many) {
            WriteManyPlugins(argv[2]);
            return 0;
        }
        const fs::path out = argv[1];
        const fs::path data = out / LoadOrder::DataFolder();
        fs::create_directories(data);
        Random rng(2026);

        WritePlugin(data / LoadOrder::BigFileName(), rng, LoadOrder::kBigFileRecords, LoadOrder::kBigFileBytes,
                    LoadOrder::kBigFileLists, true);

        std::ofstream ini(out / LoadOrder::IniName(), std::ios::binary);
        ini << "[Game Files]\r\nGameFile0=Morrowind.esm\r\nGameFile1=" << LoadOrder::BigFileName() << "\r\n";
        for (int i = 0; i < LoadOrder::kPlugins; ++i) {
            std::size_t size;
            int lists;
            if (i % (LoadOrder::kPlugins / LoadOrder::kBigPlugins) == 7) {
                size = (20u << 20) + rng.Below(80u << 20);
                lists = static_cast<int>(100 + rng.Below(201));
            } else {
                // Between about 4 KB and 1 MB, most of them small.
                size = std::size_t{4096} << rng.Below(8);
                size += rng.Below(size);
                lists = static_cast<int>(rng.Below(60));
                if (rng.Below(10) == 0)
                    lists = static_cast<int>(rng.Below(301));
                if (rng.Below(12) == 0)
                    lists = 0;
            }
            std::size_t records = std::max<std::size_t>(1, size / 1700);
            WritePlugin(data / LoadOrder::PluginName(i), rng, records, size, lists);
            ini << "GameFile" << (i + 2) << "=" << LoadOrder::PluginName(i) << "\r\n";
        }
        ini << "\r\n[General]\r\n";

        for (int lists : LoadOrder::kMasterSizes)
            WriteMaster(out / LoadOrder::MasterName(lists), lists);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
