// The text queries: numbers formatted behind the family's prefix, soldiers' names, and two texts
// joined (the "L" family resolving localised texts through the string tables), each result a new
// temporary string.
#include <string>

#include "data/script/ScriptData.h"
#include "script/ScriptWorld.h"
#include "ui/IKQStringTable.h"

namespace script_test {
namespace {

// The string tables hold one text: "Pumphouse" at table 3, entry 0.
class OneTextTable : public IKQStringTable {
public:
    OneTextTable() : mPrevious(IKQStringTable::Set(this)) {}
    ~OneTextTable() override { IKQStringTable::Set(mPrevious); }
    bool GetText(std::int32_t id, KQUnicodeString& text) const override {
        if (id != IKQStringTable::MakeId(3, 0)) return false;
        text = u"Pumphouse";
        return true;
    }

private:
    IKQStringTable* mPrevious;
};

class TextQueriesTest : public ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        ASSERT_TRUE(Load(ScriptBytes().String(1, "XHello ").String(2, "Xworld").String(3, "Lpumphouse label")));
        script_.SetTable(3);
        scripts_->SetScriptData(&script_);
        scripts_->BuildLocalisedStringIDs();
        AddSoldier(20, 0, 0, 0, KQVector3(0.0f, 0.0f, 0.0f)).SetName(KQString("Ora Vane"));
        scripts_->BindObject(7, 20);
        scripts_->BindObject(8, 99);  // no object behind it
        log_.Clear();
    }
    ScriptData script_;
    OneTextTable tables_;
};

TEST_F(TextQueriesTest, EachFamilyMakesItsTextBehindItsLetter) {
    struct Case {
        std::int32_t query;
        std::uint32_t argument;
        const char* shown;
    };
    const std::int32_t unknown = 55;
    for (const Case& c : {Case{73, static_cast<std::uint32_t>(-42), "-42"}, Case{112, 7, "7"},
                          Case{74, AsWord(2.5f), "2.50"}, Case{117, AsWord(1.0f / 3.0f), "0.33"},
                          Case{121, AsWord(-0.004f), "-0.00"}, Case{75, 7, "Ora Vane"}, Case{122, 7, "Ora Vane"},
                          Case{118, 8, "Unknown"}, Case{114, static_cast<std::uint32_t>(unknown), "Unknown"}}) {
        KQString text;
        ASSERT_TRUE(scripts_->GetScriptString(static_cast<std::int32_t>(Ask(c.query, {c.argument})), text)) << c.query;
        EXPECT_STREQ(text.CStr(), c.shown) << c.query;
    }
    EXPECT_TRUE(Logged("Scripting Error: Actor 55 not found for query GetActorOwnerLName."));
    EXPECT_FALSE(Logged("Scripting Error: Actor 8 not found for query GetActorOwnerFName.")) << "bound, its object gone";
}

TEST_F(TextQueriesTest, JoinsDropThePartsPrefixesAndTheLFamilyResolvesLocalisedTexts) {
    KQString text;
    scripts_->GetScriptString(static_cast<std::int32_t>(Ask(76, {1, 2})), text);
    EXPECT_STREQ(text.CStr(), "Hello world");
    scripts_->GetScriptString(static_cast<std::int32_t>(Ask(119, {2, 1})), text);
    EXPECT_STREQ(text.CStr(), "worldHello ");
    // The localised head is its string-table text; the number keeps its digits.
    const std::uint32_t number = Ask(112, {12});
    scripts_->GetScriptString(static_cast<std::int32_t>(Ask(115, {3, number})), text);
    EXPECT_STREQ(text.CStr(), "Pumphouse12");
    // Without resolving, the "_" join shows the stored text.
    scripts_->GetScriptString(static_cast<std::int32_t>(Ask(76, {3, number})), text);
    EXPECT_STREQ(text.CStr(), "pumphouse label12");
}

TEST_F(TextQueriesTest, EveryEvaluationIsANewTemporaryStringGoneAfterTheRun) {
    const std::uint32_t first = Ask(73, {5});
    const std::uint32_t second = Ask(73, {5});
    EXPECT_NE(first, second);
    EXPECT_GE(static_cast<std::int32_t>(first), kFirstTemporaryScriptID);
    scripts_->FreeTemporaryIDs();
    KQString text;
    EXPECT_FALSE(scripts_->GetScriptString(static_cast<std::int32_t>(first), text));
}

TEST_F(TextQueriesTest, AJoinPastTheStringLimitIsCut) {
    // Doubling a 500-letter text seven times passes 65534 letters.
    ASSERT_TRUE(Load(ScriptBytes().String(1, "X" + std::string(500, 'a'))));
    std::uint32_t text = 1;
    for (int i = 0; i < 8; ++i) text = Ask(76, {text, text});
    KQString joined;
    ASSERT_TRUE(scripts_->GetScriptString(static_cast<std::int32_t>(text), joined));
    EXPECT_EQ(joined.Length(), 65533u) << "65534 stored, the prefix letter included";
}

}  // namespace
}  // namespace script_test
