/*
 * Turns an XML layout into the binary UI resource. The parsed tree is walked top down: the root's
 * attributes, the colour tables, the textures, then the components, which are built as real
 * interface objects and saved by their own code. XmlFields links the two sides: each class lists
 * its fields to it, and it fills them from the element's attributes. All steps share one error
 * string; the first failure stops the walk, and nothing is written to disk until the whole layout
 * has been accepted. The colour and texture tables are shared objects, emptied before they are
 * filled.
 */
#include "UiMake.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "core/streams/KQStreamIO.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "ui/component/KQColorTable.h"
#include "ui/component/KQRootContainer.h"
#include "ui/component/KQUITextureTable.h"
#include "ui/text/KQEditTextComponent.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/KQButton.h"
#include "ui/widgets/KQButtonList.h"
#include "ui/widgets/KQImageComponent.h"
#include "ui/widgets/KQUIClassFactory.h"

namespace {

// The layout's element names of the classes the file can hold.
struct ClassName {
    const char* element;
    std::uint8_t id;
};
// Row order carries no meaning, since ClassOf searches by name. Id 2 has no row, so a layout
// cannot ask for it.
constexpr ClassName kClasses[] = {
    {"Component", 0}, {"Container", 1}, {"Button", 3}, {"ButtonList", 4}, {"Image", 5}, {"Text", 6}, {"EditText", 7},
    {"HTML", 8}, {"MapShots", 9}, {"UILines", 10}, {"ButtonFull", 11}, {"Button3", 12}, {"UpDownButton", 13},
    {"Box", 14}, {"Box2", 15}, {"PDAShellBG", 16}, {"Dialog", 17}, {"SaveList", 18}, {"Image3", 19},
    {"ActionBox", 20}, {"CommandBox", 21}, {"BarrelList", 22}, {"InfoList", 23}, {"RectFade", 24},
    {"ActionMenuBox", 25}, {"OptionsList", 26}, {"TextInputCircle", 27}, {"RectBox", 28}, {"SquadOrdersBox", 29}, {"Console", 31},
    {"MovieScreen", 38}, {"StartScreen", 42},
    // The front-end screens by their class names.
    {"Loading", 30}, {"AfterAction", 32}, {"Options", 33}, {"ActionMenu", 34}, {"ShellMenu", 35},
    {"MainScreen", 36}, {"SaveLoadScreen", 37}, {"Credits", 39}, {"SPNewCampaign", 40}, {"SPQuickMission", 41},
    {"ScoreBoard", 43}, {"SPSinglePlayer", 44}, {"MPMultiPlayer", 45}, {"ProfileSelection", 46},
    {"ProfileEdit", 47}, {"EquipmentSetup", 48}, {"MPClientJoin", 49}, {"MPAfterAction", 50},
    {"MPLiveFeatures", 51}, {"MPGameModeSelection", 52}, {"MPProfileSelection", 53}, {"MPGameList", 54},
    {"MPServerScreen", 55}, {"MPGameLobby", 56}, {"MPLiveSelect", 57}, {"MPLiveSearch", 58},
    {"MPWaitingLobby", 59}, {"MPWaitingMap", 60}, {"MPCampaign", 61}, {"MPServerManagement", 62},
    {"MPUIXBackDrop", 63}, {"MPLeaderboardFilter", 64}, {"MPLeaderboardDisplay", 65}, {"MPLiveTeamList", 66},
    {"MPLiveTeamCreate", 67}, {"MPLiveTeamMOTD", 68}, {"MPLiveInBox", 69}, {"MPLiveMessageDisplay", 70},
    {"LiveFeedback", 71}, {"MPLiveCompetitionList", 72}, {"MPLiveCreateCompetition", 73},
};

// The game's classes whose record is the container's alone: the tool writes a container
// under their class id (the dialog, the action boxes, the squad box and every screen).
constexpr std::uint8_t kContainerRecordClasses[] = {17, 20, 25, 29, 30, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
                                                    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59,
                                                    60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73};

// A plain container in all but the id it reports, so one type serves every id in
// kContainerRecordClasses and the tool needs none of the game's screen classes.
class ContainerRecord : public KQContainer {
public:
    explicit ContainerRecord(std::uint8_t id) : mID(id) {}
    std::uint8_t GetUIClassID() const override { return mID; }

private:
    std::uint8_t mID;
};

// The framework's factory is asked first; the container list serves only ids it declines. The
// caller owns the result until a container accepts it.
KQComponent* MakeComponent(std::uint8_t id) {
    if (KQComponent* made = KQCreateFrameworkComponent(id)) return made;
    for (std::uint8_t record : kContainerRecordClasses)
        if (record == id) return new ContainerRecord(id);
    return nullptr;
}

// The element's attributes against a field list: a field whose attribute is present takes
// its value; the others keep the class's initial values. The first error is kept.
class XmlFields {
public:
    // Both are held by reference and must outlive this object. Sharing the error string lets a
    // failure in one element be seen by the code walking the others.
    XmlFields(const KQXMLTag& tag, std::string& error) : mTag(tag), mError(error) {}

    // The integer fields check the range before narrowing, so 256 for a byte is refused rather
    // than stored as 0.
    void U8(const char* name, std::uint8_t& v) { Integer(name, v, 0, 255); }
    void I8(const char* name, std::int8_t& v) { Integer(name, v, -128, 127); }
    // Only the numbers 0 and 1 are accepted; the word "true" fails as not a number.
    void Bool(const char* name, bool& v) {
        std::int64_t n = v;
        if (Number(name, n, 0, 1)) v = n != 0;
    }
    void U16(const char* name, std::uint16_t& v) { Integer(name, v, 0, 0xFFFF); }
    void I16(const char* name, std::int16_t& v) { Integer(name, v, -32768, 32767); }
    void U32(const char* name, std::uint32_t& v) { Integer(name, v, 0, 0xFFFFFFFFll); }
    // The upper limit is that of an unsigned value, so a 32-bit pattern can be given in
    // hexadecimal: 0xFFFFFFFF is stored as -1.
    void I32(const char* name, std::int32_t& v) { Integer(name, v, -2147483648ll, 0xFFFFFFFFll); }
    void Float(const char* name, float& v) {
        std::vector<float> f;
        if (Floats(name, f, 1)) v = f[0];
    }
    void Color(const char* name, KQColor& c) {
        std::vector<float> f;
        if (Floats(name, f, 4)) c = KQColor(f[0], f[1], f[2], f[3]);
    }
    // The bytes are touched only once the full count has been read, so a short list leaves the
    // initial values whole.
    void Bytes(const char* name, std::uint8_t* bytes, std::uint32_t count) {
        std::vector<float> f;
        if (!Floats(name, f, count)) return;
        for (std::uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(f[i]);
    }
    void Text(const char* name, KQString& text) {
        KQString value;
        if (Value(name, value)) text = value;
    }
    void WideText(const char* name, KQUnicodeString& text) {
        KQString value;
        if (Value(name, value)) text.Set(value.CStr());
    }
    // Rectangles "left top right bottom; ..." and values "v v v".
    void Array(const char* name, KQArray16<KQTextureRect>& rects) {
        // The count of 0 lets Floats take a list of any length; the test for fours follows here.
        // "0 0 10 10; 5 5 8 8" gives eight numbers and so two rectangles, and the semicolon counts
        // as no more than a space.
        std::vector<float> f;
        if (!Floats(name, f, 0)) return;
        if (f.size() % 4) return Fail(name, "needs four numbers a rectangle");
        rects.SetSize(static_cast<std::uint16_t>(f.size() / 4));
        for (std::size_t i = 0; i < f.size() / 4; ++i)
            rects[static_cast<std::uint16_t>(i)] = KQTextureRect{f[i * 4], f[i * 4 + 1], f[i * 4 + 2], f[i * 4 + 3]};
    }
    void Array(const char* name, KQArray16<std::uint32_t>& values) {
        std::vector<std::int64_t> n;
        if (!Numbers(name, n)) return;
        values.SetSize(static_cast<std::uint16_t>(n.size()));
        for (std::size_t i = 0; i < n.size(); ++i) values[static_cast<std::uint16_t>(i)] = static_cast<std::uint32_t>(n[i]);
    }

    // An attribute no field of the element's class took: a misspelt or misplaced name,
    // which would otherwise leave its field at the class's initial value unseen.
    void CheckAllTaken() {
        // Call this only after every field list of the element has run, because a name not yet
        // asked for would be reported as unknown.
        for (std::uint32_t i = 0; i < mTag.GetNumAttributes(); ++i) {
            const KQString& name = mTag.GetAttribute(i).GetName();
            if (mTaken.find(name.CStr()) == mTaken.end()) return Fail(name.CStr(), "no field of this class has that name");
        }
    }

private:
    bool Value(const char* name, KQString& value) {
        // The name is noted before the lookup, whether or not the attribute is there or its value
        // can be read, so CheckAllTaken judges names alone.
        mTaken.insert(name);
        return mTag.GetAttributeValue(name, value);
    }
    void Fail(const char* name, const char* what) {
        // Later failures are often consequences of the first, so they do not replace it. The
        // message reads like "<Button> width: not a number".
        if (mError.empty()) mError = std::string("<") + mTag.GetName().CStr() + "> " + name + ": " + what;
    }
    template <typename T>
    void Integer(const char* name, T& v, std::int64_t low, std::int64_t high) {
        std::int64_t n = 0;
        if (Number(name, n, low, high)) v = static_cast<T>(n);
    }
    // Wants exactly one number: "3 4" is refused like a value outside low to high, and `n` then
    // keeps what it had.
    bool Number(const char* name, std::int64_t& n, std::int64_t low, std::int64_t high) {
        std::vector<std::int64_t> all;
        if (!Numbers(name, all)) return false;
        if (all.size() != 1 || all[0] < low || all[0] > high) {
            Fail(name, "not a number in range");
            return false;
        }
        n = all[0];
        return true;
    }
    // Whitespace-, comma- or semicolon-separated integers (decimal, or 0x hexadecimal).
    bool Numbers(const char* name, std::vector<std::int64_t>& out) {
        KQString value;
        if (!Value(name, value)) return false;
        std::string text = value.CStr();
        // With the separators turned to spaces, the stream splits "1,2;3" into three words.
        for (char& c : text)
            if (c == ',' || c == ';') c = ' ';
        std::istringstream words(text);
        for (std::string word; words >> word;) {
            // strtoll sets errno on overflow but does not reset it on success, so an old value
            // would reject a good number.
            errno = 0;
            char* end = nullptr;
            // Base 0 picks the base from the prefix: 0x10 is 16, and a leading zero means octal,
            // so 010 is 8. `end` stops at the first character not used, which makes "12px" fail.
            const long long n = std::strtoll(word.c_str(), &end, 0);
            if (*end || errno) {
                Fail(name, "not a number");
                return false;
            }
            out.push_back(n);
        }
        return true;
    }
    bool Floats(const char* name, std::vector<float>& out, std::size_t count) {
        KQString value;
        if (!Value(name, value)) return false;
        std::string text = value.CStr();
        for (char& c : text)
            if (c == ',' || c == ';') c = ' ';
        std::istringstream words(text);
        for (std::string word; words >> word;) {
            char* end = nullptr;
            const float f = std::strtof(word.c_str(), &end);
            if (*end) {
                Fail(name, "not a number");
                return false;
            }
            out.push_back(f);
        }
        // A count of 0 means that any number of values will do.
        if (count && out.size() != count) {
            Fail(name, "the wrong count of numbers");
            return false;
        }
        return true;
    }

    const KQXMLTag& mTag;
    std::string& mError;
    // The names the field lists have asked for, not the attributes found.
    std::set<std::string> mTaken;
};

// Leaves `id` alone when the name is unknown.
bool ClassOf(const KQString& element, std::uint8_t& id) {
    for (const ClassName& c : kClasses)
        if (element == c.element) {
            id = c.id;
            return true;
        }
    return false;
}

// The component's fields from the element, then its children (containers).
bool Fill(KQComponent& component, const KQXMLTag& tag, std::string& error) {
    // One XmlFields serves the whole element, so the names taken by the base class and by each
    // derived class add up before the check for unknown ones. The casts pick the further lists
    // that fit the object's real type.
    XmlFields fields(tag, error);
    component.ListFields(fields);
    auto* container = dynamic_cast<KQContainer*>(&component);
    if (container) container->ListContainerFields(fields);
    if (auto* text = dynamic_cast<KQTextComponent*>(&component)) text->ListTextFields(fields);
    if (auto* edit = dynamic_cast<KQEditTextComponent*>(&component)) edit->ListEditFields(fields);
    if (auto* button = dynamic_cast<KQButton*>(&component)) button->ListButtonFields(fields);
    if (auto* image = dynamic_cast<KQImageComponent*>(&component)) image->ListImageFields(fields);
    // Stops before any child is built from an element that is already wrong.
    if (!error.empty()) return false;
    // A component without children is finished here, so its attribute names can be checked at
    // once.
    if (!container) {
        fields.CheckAllTaken();
        if (error.empty() && tag.GetFirstChild())
            error = std::string("<") + tag.GetName().CStr() + "> holds elements but is no container";
        return error.empty();
    }
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        std::uint8_t id = 0;
        if (!ClassOf(child->GetName(), id)) {
            error = std::string("<") + child->GetName().CStr() + "> is not a class of the interface";
            return false;
        }
        KQComponent* made = MakeComponent(id);
        // A negative result means the container did not take the child, which must then be deleted
        // here. Once accepted it belongs to the container, so a failure further down needs no
        // clean-up of its own.
        if (container->AddChild(made) < 0) {
            delete made;
            error = std::string("more than 255 children in ") + component.GetName().CStr();
            return false;
        }
        // The child is filled after it has joined its parent, and the recursion follows the
        // nesting of the elements.
        if (!Fill(*made, *child, error)) return false;
    }
    // The container's closing fields come after its children, so only now have all its names been
    // asked for and can a misspelt one be told. FinishLoad comes last, when children and fields
    // are in place.
    container->ListContainerTail(fields);
    if (auto* list = dynamic_cast<KQButtonList*>(&component)) list->ListButtonListFields(fields);
    fields.CheckAllTaken();
    container->FinishLoad();
    return error.empty();
}

// Looks at direct children only and returns the first match, or null.
const KQXMLTag* Child(const KQXMLTag& tag, const char* name) {
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext())
        if (child->GetName() == name) return child;
    return nullptr;
}

}  // namespace

// `error` must be empty on entry: the loops below run only while it is, and text already in it
// would count as a failure.
bool UiMake(const std::string& layoutPath, const std::string& outPath, std::string& error) {
    std::ifstream in(layoutPath);
    if (!in) {
        error = "cannot read " + layoutPath;
        return false;
    }
    KQXMLFile xml;
    if (!xml.Parse(in, layoutPath.c_str())) {
        error = layoutPath + ": " + xml.GetErrorText();
        return false;
    }
    const KQXMLTag* top = xml.GetRootTag("UIResource");
    if (!top) {
        error = layoutPath + ": the root element is not <UIResource>";
        return false;
    }
    KQString tag;
    std::uint32_t version = 0;
    std::uint16_t groups = 0;
    std::uint8_t fileFlag = 0;
    {
        // Attributes left out keep the zeros and the empty tag set above.
        XmlFields fields(*top, error);
        fields.Text("tag", tag);
        fields.U32("version", version);
        fields.U16("radioGroups", groups);
        fields.U8("flag", fileFlag);
        fields.CheckAllTaken();
    }
    // The colour tables in order; each entry named by its index, the gaps in the table's fill.
    KQColorTableMgr* colors = KQColorTableMgr::Create();
    colors->Clear();
    for (const KQXMLTag* t = top->GetFirstChild(); t && error.empty(); t = t->GetNext()) {
        if (t->GetName() != "ColorTable") continue;
        KQColor fill(1.0f, 1.0f, 1.0f, 1.0f);
        std::uint16_t count = 0;
        XmlFields tableFields(*t, error);
        tableFields.Color("fill", fill);
        tableFields.U16("count", count);
        tableFields.CheckAllTaken();
        // Every slot starts as the fill: with a count of 4 and entries for 0 and 2, slots 1 and 3
        // keep the fill colour. An index given twice keeps the later colour.
        std::vector<KQColor> entries(count, fill);
        for (const KQXMLTag* c = t->GetFirstChild(); c && error.empty(); c = c->GetNext()) {
            // A count is at most 65535, so this start value is past the end of any table and an
            // entry without an index is refused. One without "rgba" takes the fill.
            std::uint16_t index = 0xFFFF;
            KQColor color = fill;
            XmlFields entry(*c, error);
            entry.U16("index", index);
            entry.Color("rgba", color);
            entry.CheckAllTaken();
            if (index >= count) error = "a colour index past its table's count";
            else entries[index] = color;
        }
        auto* table = new KQColorTable();
        for (const KQColor& color : entries) table->AddColor(color);
        colors->AddTable(table);
    }
    KQUITextureTable& textures = KQUITextureTable::Get();
    textures.Clear();
    // The textures may be left out, which writes an empty table; <Root> is required.
    if (const KQXMLTag* list = Child(*top, "Textures"))
        for (const KQXMLTag* t = list->GetFirstChild(); t && error.empty(); t = t->GetNext()) {
            KQString name;
            std::uint16_t width = 0, height = 0;
            XmlFields fields(*t, error);
            fields.Text("name", name);
            fields.U16("width", width);
            fields.U16("height", height);
            fields.CheckAllTaken();
            textures.FindOrAdd(name, width, height);
        }
    const KQXMLTag* rootTag = Child(*top, "Root");
    if (!rootTag && error.empty()) error = "no <Root>";
    std::unique_ptr<KQRootContainer> root;
    if (error.empty()) {
        root = std::make_unique<KQRootContainer>();
        // The result can be ignored, because Fill sets `error` whenever it returns false.
        Fill(*root, *rootTag, error);
    }
    if (!error.empty()) {
        // The path goes in front only if the message does not already begin with it.
        if (error.find(layoutPath) != 0) error = layoutPath + ": " + error;
        KQColorTableMgr::Destroy();
        return false;
    }
    // The file is composed in memory, so a layout that fails leaves an existing output file
    // untouched. The order of the writes is the file's format: tag, version, colours, textures,
    // radio groups, flag, then the component tree.
    std::ostringstream out;
    KQString::WriteBinary(out, tag);
    KQWriteUInt32(out, &version);
    colors->Write(out);
    textures.Write(out);
    KQWriteUInt16(out, &groups);
    KQWriteByte(out, &fileFlag);
    root->Save(out);
    root.reset();  // the root takes the colour tables with it
    textures.Clear();
    // Binary mode keeps bytes that look like line ends from being translated on Windows.
    std::ofstream file(outPath, std::ios::binary | std::ios::trunc);
    file << out.str();
    // One test covers a failed open as well, since a stream that did not open refuses the write.
    if (!file) {
        error = "cannot write " + outPath;
        return false;
    }
    return true;
}
