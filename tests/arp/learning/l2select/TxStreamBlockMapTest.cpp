// The transmit-port map: the handle list's ports and stream blocks grouped by the port that sends them,
// with what is left out logged and what cannot be taken failed.
#include "L2SelectFixture.h"

#include <core/CSerialPhy.h>

#include <map>

namespace zel::arp::test {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_INFO;

using Map = CLearningCommandHelper::PortStreamBlockSetMap;

// The map by port name, each with its stream blocks' names in the map's order.
std::map<std::string, std::vector<std::string>> Named(const Map& map) {
    // Keyed by name, so the expected maps do not depend on the order of the ports. Ports of the
    // same name would be merged, so the tests name theirs apart.
    std::map<std::string, std::vector<std::string>> named;
    for (const auto& [port, blocks] : map) {
        // The lookup creates the entry even when the port has no blocks, so a port mapped to an
        // empty set shows up and differs from a port left out.
        auto& names = named[port->GetName()];
        for (const l2l3::CStreamBlock* block : blocks) names.push_back(block->GetName());
    }
    return named;
}

// The map and the error stream outlast a single Build. A test that builds more than once clears
// them in between, so that what it checks comes from the latest build.
class TxStreamBlockMapTest : public L2SelectFixture {
public:
    // Returns false when a handle cannot be taken, with the reason written to errors; blocks that
    // are merely left out do not make it fail.
    bool Build(std::initializer_list<std::uint32_t> handles) {
        HandleList list(handles);
        return TxHelper::GetPortStreamBlockSetMapOnTxSide(list.Property(), map, errors);
    }

    Map map;
    std::ostringstream errors;
};

TEST_F(TxStreamBlockMapTest, APortSendsItsActiveStreamBlocksThatAreNotRawCustom) {
    core::CPort& port = MakePort("port");
    l2l3::CStreamBlock& second = MakeBlock(port, "second");
    l2l3::CStreamBlock& custom = MakeBlock(port, "custom");
    // A block whose only added header is a custom one is what the helper treats as raw custom.
    AddHeaders(custom, {"custom:Custom"});
    MakeBlock(port, "inactive", false);
    MakeBlock(port, "first");
    // Shows that having a header added does not exclude a block; the kind of header decides.
    AddHeaders(second, {"ethernet:EthernetII"});

    ASSERT_TRUE(Build({port.GetObjectHandle()}));
    // The blocks come out in the order they were made; sorted by name, "first" would lead.
    EXPECT_EQ(Named(map), (std::map<std::string, std::vector<std::string>>{{"port", {"second", "first"}}}));
    const std::string skipped =
        "Cannot perform L2 Learning on raw custom streamblock - ignored, handle: " + Text(custom) + " on port port";
    // A custom block found through its port is reported as information only, since the user did
    // not name it. One listed by its own handle is an error, as a later test shows.
    EXPECT_EQ(Lines(kHelperLog, LOG_INFO), std::vector<std::string>{skipped});
    EXPECT_EQ(Lines(kCommandLog, LOG_INFO), std::vector<std::string>{skipped});
    EXPECT_EQ(Lines(kCommandLog, LOG_ERROR),
              std::vector<std::string>{"L2 learning: 1 inactive stream block(s) ignored for Start L2 Learning"});
    EXPECT_TRUE(Lines(kHelperLog, LOG_ERROR).empty()) << "the inactive count is the user's only";
    // Skipped blocks are no failure, so they are logged and the error stream stays empty.
    EXPECT_EQ(errors.str(), "");
}

TEST_F(TxStreamBlockMapTest, APortGetsAnEntryOnlyWhenItIsCapableAndHasStreamBlocks) {
    core::CPort& serial = MakePort("serial", core::CSerialPhy::CLASS_ID);
    MakeBlock(serial, "on serial");
    core::CPort& empty = MakePort("empty");
    core::CPort& idle = MakePort("idle");
    MakeBlock(idle, "inactive", false);
    // Both blocks of this port are unusable, one inactive and one raw custom, yet the port has
    // blocks and so must get an entry.
    AddHeaders(MakeBlock(idle, "custom"), {"custom:Custom"});

    ASSERT_TRUE(Build({serial.GetObjectHandle(), empty.GetObjectHandle(), idle.GetObjectHandle()}));
    // "idle" is there with an empty set, while "empty", which has no blocks at all, gets no entry,
    // and neither does the serial port.
    EXPECT_EQ(Named(map), (std::map<std::string, std::vector<std::string>>{{"idle", {}}}));
    const std::string unsuitable = "Unsuitable port active phy for L2 Learning - ignored, handle " + Text(serial);
    // Only the serial port is reported; the port without blocks is passed over silently.
    EXPECT_EQ(Lines(kHelperLog, LOG_ERROR), std::vector<std::string>{unsuitable});
    EXPECT_EQ(Lines(kCommandLog, LOG_ERROR),
              (std::vector<std::string>{unsuitable,
                                        "L2 learning: 1 inactive stream block(s) ignored for Start L2 Learning"}));

    // Without this the "idle" entry of the first build could still stand in the result of the
    // second.
    map.clear();
    // In simulation mode the check of the port's active phy does not apply, so the serial port
    // refused above is now taken with its block.
    SetSimulationMode(true);
    ASSERT_TRUE(Build({serial.GetObjectHandle()}));
    EXPECT_EQ(Named(map), (std::map<std::string, std::vector<std::string>>{{"serial", {"on serial"}}}));
}

TEST_F(TxStreamBlockMapTest, AStreamBlockListedTwiceOrWithItsPortIsHeldOnce) {
    core::CPort& port = MakePort("port");
    l2l3::CStreamBlock& block = MakeBlock(port, "block");
    // The block is reached three times: by its handle, through its port, and by its handle again.
    // The set keeps one, so it is not sent more than once.
    ASSERT_TRUE(Build({block.GetObjectHandle(), port.GetObjectHandle(), block.GetObjectHandle()}));
    EXPECT_EQ(Named(map), (std::map<std::string, std::vector<std::string>>{{"port", {"block"}}}));
}

TEST_F(TxStreamBlockMapTest, AProjectStreamBlockSendsFromThePortsOfItsPortStreamBlocks) {
    core::CPort& east = MakePort("east");
    core::CPort& serial = MakePort("serial", core::CSerialPhy::CLASS_ID);
    core::CPort& west = MakePort("west");
    l2l3::CStreamBlock& onEast = MakeBlock(east, "on east");
    l2l3::CStreamBlock& onSerial = MakeBlock(serial, "on serial");
    l2l3::CStreamBlock& onWest = MakeBlock(west, "on west");
    l2l3::CStreamBlock& inactive = MakeBlock(west, "inactive", false);
    // One member on a capable port, one on a port that cannot learn, one on another capable port
    // and one inactive, so each way a member can go is covered.
    const l2l3::CStreamBlock& project = MakeProjectBlock("project", {&onEast, &onSerial, &onWest, &inactive});

    ASSERT_TRUE(Build({project.GetObjectHandle()}));
    // The map holds the port stream blocks and not the project block itself; each one stands under
    // its own port.
    EXPECT_EQ(Named(map),
              (std::map<std::string, std::vector<std::string>>{{"east", {"on east"}}, {"west", {"on west"}}}));
    // For a member of a project block the line names the stream block beside the port, so its
    // wording differs from the one for a port listed directly.
    const std::string unsuitable =
        "Unsuitable port active phy for L2 Learning - ignored, port handle: " + Text(serial) +
        "stream block handle: " + Text(onSerial);
    EXPECT_EQ(Lines(kHelperLog, LOG_ERROR), std::vector<std::string>{unsuitable});
    EXPECT_EQ(Lines(kCommandLog, LOG_ERROR),
              (std::vector<std::string>{unsuitable,
                                        "L2 learning: 1 inactive stream block(s) ignored for Start L2 Learning"}));
}

TEST_F(TxStreamBlockMapTest, InactiveAndRawCustomStreamBlocksOfTheListAreLeftOut) {
    core::CPort& port = MakePort("port");
    l2l3::CStreamBlock& custom = MakeBlock(port, "custom");
    AddHeaders(custom, {"custom:Custom"});
    // The inactive blocks stand on both sides of the custom one, so the single count of 3 must be
    // gathered over the whole list and not reported block by block.
    ASSERT_TRUE(Build({MakeBlock(port, "a", false).GetObjectHandle(), MakeBlock(port, "b", false).GetObjectHandle(),
                       custom.GetObjectHandle(), MakeBlock(port, "c", false).GetObjectHandle()}));
    // When only blocks are listed, a port gets its entry with the first usable one. Listed itself,
    // the same port would have an entry with an empty set.
    EXPECT_TRUE(map.empty());
    const std::string skipped =
        "Cannot perform L2 Learning on raw custom streamblock - ignored, handle: " + Text(custom);
    // Here the user named the block, so it is an error, and the text does not mention the port.
    EXPECT_EQ(Lines(kHelperLog, LOG_ERROR), std::vector<std::string>{skipped});
    EXPECT_EQ(
        Lines(kCommandLog, LOG_ERROR),
        (std::vector<std::string>{skipped, "L2 learning: 3 inactive stream block(s) ignored for Start L2 Learning"}));
}

TEST_F(TxStreamBlockMapTest, AHandleThatCannotBeTakenFailsAndKeepsWhatWasMapped) {
    // The port carries one block named "block"; the device and the block under it are the objects
    // that cannot be taken.
    const auto [port, device, underDevice] = MakeUntakableScene();
    const struct {
        const char* name;
        std::uint32_t handle;
        std::string error;
    } cases[] = {
        {"no object", 999999, "L2 Learning: Invalid handle"},
        {"a device", device.GetObjectHandle(),
         "Invalid type of handle - Only support on Stream Block or Port,  hnd(" + Text(device) + ")\n"},
        {"a stream block without port", underDevice.GetObjectHandle(),
         "Stream Block ( " + Text(underDevice) + " ) has invalid parent port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map.clear();
        errors.str("");
        // The bad handle stands between two good ones, so the port is already mapped when the
        // failure comes.
        EXPECT_FALSE(Build({port.GetObjectHandle(), c.handle, port.GetObjectHandle()}));
        EXPECT_EQ(errors.str(), c.error);
        // The failure does not roll back: the entry made before the bad handle remains, so a
        // caller has to go by the return value and not by whether the map is empty.
        EXPECT_EQ(Named(map), (std::map<std::string, std::vector<std::string>>{{"port", {"block"}}}));
    }
}

TEST_F(TxStreamBlockMapTest, AnInsertKeepsThePortsEntryAndTracesItsName) {
    core::CPort& port = MakePort("port");
    l2l3::CStreamBlock& block = MakeBlock(port, "block");
    Map::iterator entry = TxHelper::InsertPort(map, &port);
    entry->second.insert(&block);
    // The same iterator comes back and the set behind it keeps its block; a fresh empty set would
    // lose what earlier handles had added.
    EXPECT_EQ(TxHelper::InsertPort(map, &port), entry);
    EXPECT_EQ(entry->second.size(), 1u);

    CLearningCommandHelper::PortScriptableSetMap scriptables;
    auto scriptable = TxHelper::InsertPortInPortScriptableSetMap(scriptables, &port);
    scriptable->second.insert(&block);
    EXPECT_EQ(TxHelper::InsertPortInPortScriptableSetMap(scriptables, &port)->second.size(), 1u);
    // The trace is written on each call, also when the entry was already there, so each name
    // appears twice.
    EXPECT_EQ(Lines(kHelperLog, LOG_DEBUG),
              (std::vector<std::string>{"InsertPort", "InsertPort", "InsertPortInPortScriptableSetMap",
                                        "InsertPortInPortScriptableSetMap"}));
}

}  // namespace
}  // namespace zel::arp::test
