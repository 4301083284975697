/*
 * Checks the mapping from port names to model ids and from ids back to display names. An
 * unrecognised name gives 2000, and that id, like other unlisted ones, displays as "Unknown".
 */
#include "device/ModelTable.h"

#include <gtest/gtest.h>

using namespace NsVexlo;

TEST(ModelTable, NamesMapToModels)
{
    struct Case
    {
        const char* name;
        int id;
    };
    // Case and surrounding blanks do not matter. "Pro" counts only after the model word, so "Aurel
    // Pro" is 4141 but "Pro Aurel 1" stays 4142.
    const Case cases[] = {
        { "", 2000 },
        { "Aurel", 4142 },
        { "  AUREL 1 ", 4142 },
        { "aurel", 4142 },
        { "Brisa", 4115 },
        { "Brisa Pro", 4141 },
        { "BRISA PRO MIDI 1", 4141 },
        { "Aurel Pro", 4141 },
        { "Pro Brisa", 4115 },      // "pro" before the model word
        { "Pro Aurel 1", 4142 },
        { "Midi Through Port-0", 2000 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(modelIdForName(c.name).get(), c.id) << "'" << c.name << "'";
}

TEST(ModelTable, DisplayNames)
{
    EXPECT_EQ(modelNameForId(4142), "Aurel");
    EXPECT_EQ(modelNameForId(4115), "Brisa");
    EXPECT_EQ(modelNameForId(4141), "Brisa Pro");
    EXPECT_EQ(modelNameForId(2000), "Unknown");
    EXPECT_EQ(modelNameForId(1234), "Unknown");
    EXPECT_TRUE(isKnownModel(4142));
    EXPECT_FALSE(isKnownModel(2000));
    EXPECT_EQ(ModelId(4115).getName(), "Brisa");
    EXPECT_EQ(ModelId(2000).getName(), "Unknown");
    EXPECT_EQ(ModelId(77).getName(), "Unknown");
}
