#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// Checks on the files that hold a state tree (project files and the settings
// store), made on the raw text before the framework's XML parser sees them.
namespace NsVexlo
{
// The state tree nests four levels and the store adds two; these refuse
// nothing this application writes.
constexpr int kMaxStateFileDepth = 32;
constexpr juce::int64 kMaxStateFileBytes = 16 * 1024 * 1024;

// True when the text is XML of the plain kind this application writes: one
// root element, elements nested at most maxDepth deep, attributes in quotes
// with only the standard references, and nothing but white space, comments
// and processing instructions between them. No text, CDATA or DOCTYPE (so no
// entities): the framework's parser overflows its stack on deep nesting,
// expands entities into elements and can loop forever on broken markup.
bool isPlainXml(const juce::String& xmlText, int maxDepth);

// The tree that ValueTree::fromXml makes of plain XML, read without the
// framework's document in between; invalid when the text is not plain XML (or
// names an attribute twice, or one "base64:...").
juce::ValueTree readPlainXmlTree(const juce::String& xmlText, int maxDepth);

// Whether the framework's parser may be given the text, plain XML or not:
// within the size limit, no DOCTYPE, and elements nested at most maxDepth deep
// (the parser recurses once per level and overflows its stack).
bool isWithinXmlLimits(const juce::String& xmlText, int maxDepth);

// ValueTree::fromXml of the text, by the quicker reader when it can; invalid
// when the text is beyond the parser's limits.
juce::ValueTree readTreeFromXml(const juce::String& xmlText);

// Whether the framework may open the file as the settings store: within the
// size limit, valid UTF-8 and plain XML, and every stored value ("val") within
// the parser's limits, as the framework parses each value again when it saves.
// Its store reader also crashes on an element that follows text and holds
// elements (it rewrites each value as single-line XML), which plain XML rules
// out.
bool isStoreSafeToOpen(const juce::File& file);

// The document element of a project file, or null when it is too large or
// not plain XML.
std::unique_ptr<juce::XmlElement> parseStateFile(const juce::File& file);

// Whether a value read from a file is a number a control can hold: finite
// both as read and as the float the controls work with (1e39 is not).
bool isControlNumber(const juce::var& value);

// What every file this application writes holds: device slots with ids 1 to
// 3, each with its shared section (id 0).
bool hasStateTreeShape(const juce::ValueTree& tree);

// Moves a store that cannot be read to "<name>.unreadable-<date and time>"
// beside it; returns where it went, or an invalid file when it could not move.
juce::File keepUnreadableStore(const juce::File& store);

// Removes the temporary files that a save of this store leaves behind when it
// is killed ("<name>_temp<hex>.<suffix>"), once they are a minute old.
void removeStaleStoreTemporaries(const juce::File& store);

} // namespace NsVexlo
