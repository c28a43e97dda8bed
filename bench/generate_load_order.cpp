// Writes the deterministic load orders of the benchmarks, each in a game folder
// of its own with the INI file naming its plugins and the leveled-list masters
// to merge into. Today's: an 80 MB file of many record kinds and 300 plugins of
// spread sizes sharing list names with it and with each other. Two more where
// most lists are distinct: 1,000 small plugins and 200 larger ones, each with
// up to 300 lists mostly of its own names. Nothing comes from the game.
//
// With --window, the load order of the window's benchmark instead: 3,000 small
// plugins in a game folder that a Wine prefix of its own records, and masters
// of 10 to 60,000 lists.
//
// A load order already written whole is left as it is.

#include "bench/LoadOrder.h"
#include "lists/LeveledListArray.h"
#include "platform/FileLock.h"
#include "platform/SaveFile.h"
#include "plugin/Format.h"
#include "plugin/Writer.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

using namespace quenbrook;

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

// A list of the given name and kind, its flags, chance none and up to
// `mostEntries` entries of rising levels drawn from `rng`, each id from `drawId`.
template <typename DrawId>
CLeveledList DrawList(Random& rng, bool creature, std::string name, std::size_t mostEntries, DrawId drawId)
{
    CLeveledList l;
    l.m_bCreature = creature;
    l.m_strName = std::move(name);
    l.m_bAllLevels = static_cast<int>(rng.Below(2));
    l.m_bEachItem = l.m_bCreature ? 0 : static_cast<int>(rng.Below(2));
    l.m_nChanceNone = static_cast<int>(rng.Below(50));
    std::size_t entries = 1 + rng.Below(mostEntries);
    int level = 1;
    for (std::size_t i = 0; i < entries; ++i) {
        level += static_cast<int>(rng.Below(3));
        l.AppendEntry(level, drawId());
    }
    return l;
}

std::string GameId(Random& rng, bool creature)
{
    return (creature ? "bench_crea_" : "bench_item_") + std::to_string(rng.Below(5000));
}

// The list of that name as the game's master file has it: the same for every
// file, ordered by level as the game's editor leaves it.
CLeveledList BaseList(int nameIndex)
{
    Random rng(1000003u + static_cast<std::uint64_t>(nameIndex));
    const bool creature = nameIndex % 3 == 0;
    return DrawList(rng, creature, (creature ? "bench_lev_c_" : "bench_lev_i_") + std::to_string(nameIndex), 30,
                    [&] { return GameId(rng, creature); });
}

// A mod's version of a list: the base list with a few entries of its own put
// in by level, now and then one of the base entries left out.
CLeveledList ModdedList(Random& rng, int nameIndex)
{
    CLeveledList base = BaseList(nameIndex);
    CLeveledList l = base;
    l.m_entries.clear();
    for (const auto& e : base.m_entries)
        if (rng.Below(12) != 0)
            l.AppendEntry(e.m_nLevel, e.m_strId);
    std::size_t own = rng.Below(6);
    for (std::size_t i = 0; i < own; ++i) {
        LeveledEntry e{static_cast<int>(1 + rng.Below(60)),
                       (l.m_bCreature ? "bench_mod_crea_" : "bench_mod_item_") + std::to_string(rng.Below(20000)), 0};
        l.InsertByLevel(e);
    }
    for (auto e : l.m_entries)
        e.m_bAdded = 0;
    return l;
}

// Picks list names: mostly among the first ones (shared with the big file and
// with each other), some from the whole pool.
int ListName(Random& rng)
{
    return static_cast<int>(rng.Below(4) ? rng.Below(LoadOrder::kBigFileLists) : rng.Below(LoadOrder::kListNames));
}

// Kinds of things a mod adds, of many lengths, so that ids range from short to long.
const char* const kThings[] = {"ring", "dagger", "cuirass_of_ash", "scroll_fire", "longsword_of_the_lost_legion",
                               "potion_restore", "amulet_shadow", "netch_leather_boots", "soul_gem", "key"};

// A list of a mod's own name: some of the game's entries and some of its own.
CLeveledList OwnList(Random& rng, int plugin, int index)
{
    const bool creature = rng.Below(3) == 0;
    std::string name = "bench_p" + std::to_string(plugin) + (creature ? "_lev_c_" : "_lev_i_") + std::to_string(index);
    return DrawList(rng, creature, std::move(name), 23, [&] {
        if (rng.Below(2))
            return GameId(rng, creature);
        // One draw after the other, so that every compiler writes the same ids.
        std::string id = "p";
        id += std::to_string(plugin);
        id += '_';
        id += kThings[rng.Below(std::size(kThings))];
        id += '_';
        id += std::to_string(rng.Below(100));
        return id;
    });
}

// `records` records of other kinds of about `bytes` in all, with `lists` lists
// made by `nextList` spread among them.
template <typename NextList>
void WritePlugin(const fs::path& path, Random& rng, std::size_t records, std::size_t bytes, int lists,
                 NextList nextList)
{
    Bytes body;
    body.reserve(bytes + (1u << 20));
    std::size_t perRecord = records ? bytes / records : 0;
    std::size_t written = 0;
    for (std::size_t r = 0; r < records; ++r) {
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
    FileLock lock(path.string(), FileLock::Missing::Allow);
    SaveFile file(lock);
    Bytes header = HeaderRecord(static_cast<std::uint32_t>(records + static_cast<std::size_t>(lists)));
    file.Write(header.data(), header.size());
    file.Write(body.data(), body.size());
    file.Commit();
}

// `baseLists`: the file holds the base lists themselves, as the game's master
// file does; otherwise mods' versions of lists drawn at random.
void WritePlugin(const fs::path& path, Random& rng, std::size_t records, std::size_t bytes, int lists,
                 bool baseLists = false)
{
    int made = 0;
    WritePlugin(path, rng, records, bytes, lists,
                [&] { return baseLists ? BaseList(made++) : ModdedList(rng, ListName(rng)); });
}

void WriteMasters(const fs::path& out, const std::vector<int>& sizes)
{
    for (int lists : sizes) {
        CLeveledListArray master;
        for (int i = 0; i < lists; ++i)
            master.Add(std::make_unique<CLeveledList>(BaseList(i)));
        WritePluginFile((out / LoadOrder::MasterName(lists)).string(), master);
    }
}

class Ini
{
public:
    explicit Ini(const fs::path& path) : m_file(path, std::ios::binary)
    {
        m_file << "[Game Files]\r\nGameFile0=Morrowind.esm\r\n";
    }
    ~Ini() { m_file << "\r\n[General]\r\n"; }
    void Add(const std::string& plugin) { m_file << "GameFile" << m_next++ << "=" << plugin << "\r\n"; }

private:
    std::ofstream m_file;
    int m_next = 1;
};

void WriteBigFiles(const fs::path& out, const LoadOrder::Shape& shape)
{
    const fs::path data = out / LoadOrder::DataFolder();
    Random rng(2026);
    WritePlugin(data / LoadOrder::BigFileName(), rng, LoadOrder::kBigFileRecords, LoadOrder::kBigFileBytes,
                LoadOrder::kBigFileLists, true);

    Ini ini(out / LoadOrder::IniName());
    ini.Add(LoadOrder::BigFileName());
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
        ini.Add(LoadOrder::PluginName(i));
    }
    WriteMasters(out, shape.masters);
}

// Most lists of each plugin are its own; the rest are its versions of the
// game's lists, which the masters hold.
void WriteManyLists(const fs::path& out, const LoadOrder::Shape& shape, const LoadOrder::ManyLists& many)
{
    const fs::path data = out / LoadOrder::DataFolder();
    Random rng(many.seed);
    Ini ini(out / LoadOrder::IniName());
    for (int i = 0; i < many.plugins; ++i) {
        const int lists = static_cast<int>(rng.Below(LoadOrder::kMostOwnLists + 1));
        const std::size_t other = rng.Below(2 * many.otherBytes);
        int own = 0;
        WritePlugin(data / LoadOrder::PluginName(i), rng, std::max<std::size_t>(1, other / 1700), other, lists, [&] {
            return rng.Below(8) ? OwnList(rng, i, own++) : ModdedList(rng, ListName(rng));
        });
        ini.Add(LoadOrder::PluginName(i));
    }
    WriteMasters(out, shape.masters);
}

void WriteManyPlugins(const fs::path& out)
{
    const fs::path game = out / ManyPlugins::GameFolder();
    const fs::path data = game / LoadOrder::DataFolder();
    fs::create_directories(data);
    Random rng(2027);
    {
        Ini ini(game / LoadOrder::IniName());
        for (int i = 0; i < ManyPlugins::kPlugins; ++i) {
            // 4 to 32 KB, a handful of lists each, now and then none.
            const std::size_t size = (std::size_t{4096} << rng.Below(3)) + rng.Below(4096);
            const int lists = rng.Below(8) == 0 ? 0 : static_cast<int>(1 + rng.Below(12));
            WritePlugin(data / ManyPlugins::PluginName(i), rng, std::max<std::size_t>(1, size / 1700), size, lists);
            ini.Add(ManyPlugins::PluginName(i));
        }
    }
    // Wine's layout: drive D: is the load order's folder, the install path D:\game.
    const fs::path prefix = out / ManyPlugins::WinePrefix();
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink("../..", prefix / "dosdevices" / "d:");
    std::ofstream reg(prefix / "system.reg", std::ios::binary);
    reg << "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n"
           "[Software\\\\Bethesda Softworks\\\\Morrowind] 1700000000\n"
           "\"Installed Path\"=\"" << ManyPlugins::InstalledPath() << "\"\n";
    WriteMasters(out, {std::begin(ManyPlugins::kMasterSizes), std::end(ManyPlugins::kMasterSizes)});
}

} // namespace

int main(int argc, char** argv)
{
    const bool window = argc == 3 && std::string(argv[1]) == "--window";
    if (argc != 2 && !window) {
        std::cerr << "usage: bench-generate [--window] FOLDER\n";
        return 2;
    }
    if (window) {
        const fs::path out = argv[2];
        if (fs::exists(out / ".complete"))
            return 0;
        try {
            std::cout << "Generating the window's load order in " << out.string() << " ..." << std::endl;
            fs::remove_all(out);
            WriteManyPlugins(out);
            std::ofstream{out / ".complete"};
        } catch (const std::exception& e) {
            std::cerr << e.what() << '\n';
            return 1;
        }
        return 0;
    }
    try {
        for (const LoadOrder::Shape& shape : LoadOrder::Shapes()) {
            const fs::path out = fs::path(argv[1]) / shape.folder;
            const fs::path complete = out / ".complete";
            if (fs::exists(complete))
                continue;
            std::cout << "Generating " << shape.title << " in " << out.string() << " ..." << std::endl;
            fs::remove_all(out);
            fs::create_directories(out / LoadOrder::DataFolder());
            if (shape.manyLists)
                WriteManyLists(out, shape, *shape.manyLists);
            else
                WriteBigFiles(out, shape);
            std::ofstream{complete};
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
