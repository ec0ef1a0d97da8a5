#pragma once
// One memory file as the engine last saw it, kept between replies.
//
// Refresh looks at the file's stamp (identity, size, times: FileStamp.h)
// first: a file whose stamp is the one kept, taken when the file was old
// enough for its stamp to tell, is not read at all. Otherwise it compares
// the file's bytes with the kept copy: when they are the same the parse is
// reused, when the file only grew the new bytes are parsed on top of it,
// and any other change (shorter, rewritten, even with the same size and
// times) throws the parse away and reads the file anew. A file that grew is
// taken for an append when the first and last EndBytes of the kept copy
// are still there (what teaching does, reply after reply); only a file that
// was changed in the middle and grew at once is not seen before its next
// change of another kind. So every reply sees the file as it is at that
// moment, as if it had been read whole.
//
// The text is the file up to its first NUL byte. Its lines split as the
// memory file format says (CR LF, a lone CR, a lone LF), a line that
// normalizes to empty (only bytes <= 0x20) separates blocks, and every other
// line is stored as the id of its distinct bytes: equal lines read in one
// go share an id; a line appended later that equals an earlier one may get
// an id of its own (ULineTable.h, Seal).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/memory/ULineTable.h"
#include "engine/memory/UPageBuffer.h"
#include "platform/FileStamp.h"

class TReadFile;

class TMemoryFile {
public:
    // A stretch of new text of at least parallelFrom bytes is parsed on all
    // cores; new text is parsed in stretches of about parseWindow bytes
    // (whole lines), so that the scan's notes on each line are held for one
    // stretch at a time.
    explicit TMemoryFile(std::string name, std::size_t parallelFrom = std::size_t{4} << 20,
                         std::size_t parseWindow = std::size_t{32} << 20);

    enum class TState {
        Absent,     // the file does not exist: it contributes nothing
        Unchanged,  // the same bytes as last time
        Appended,   // the same bytes followed by new ones: ids stay valid
        Replaced,   // anything else: every id is new
    };
    // Brings the copy up to the file as it is now. Throws EFOpenError when
    // the file exists but cannot be opened, EFReadError when reading fails.
    TState Refresh();

    const std::string& Name() const { return FileName; }

    // Blocks in file order; block k holds the ids of its content lines in
    // file order, the last one being its answer.
    std::size_t BlockCount() const { return BlockEnds.Size(); }
    const std::uint32_t* BlockBegin(std::size_t k) const { return Ids.Data() + (k == 0 ? 0 : BlockEnds[k - 1]); }
    const std::uint32_t* BlockEnd(std::size_t k) const { return Ids.Data() + BlockEnds[k]; }

    // Ids of distinct lines lie below this (some ids below it may be unused).
    std::size_t DistinctCount() const;
    // The raw bytes of a distinct line.
    std::string_view Line(std::uint32_t id) const {
        const TLineTable& table = Tables[id & (Partitions - 1)];
        const std::uint32_t local = id >> PartitionBits;
        return std::string_view(Text.Data() + table.Offset(local), table.Length(local));
    }
    // Bytes of text kept (up to the first NUL).
    std::size_t TextSize() const { return Text.Size(); }

private:
    TState Update();
    void Forget();
    // Reads the rest of the file, from where it stands, onto the end of
    // Text, stopping at the first NUL.
    void ReadRest(TReadFile& file);
    // Returns true when the file starts with the kept bytes (and the NUL
    // after them, if there was one), reading no further than that; then the
    // file stands right after them.
    bool StartsWithKept(TReadFile& file);
    // The same, looking only at the first and last bytes of the kept text
    // (for a file that grew).
    bool SameEnds(TReadFile& file);
    void ParseNewText();
    // Parses text[from, n) (n: the end of the text or the start of a line);
    // reused: the scan's buffers (a std::vector of its parts).
    void ParseStretch(std::size_t from, std::size_t n, void* reused);
    // Interns the scanned lines (of the given TScan parts) whose hash falls
    // in partition `part`, into Ids.
    void InternPartition(std::size_t part, const void* scans, std::size_t parts, const std::size_t* firstIndex);
    // Ends the open block at each separator (given as counts of content
    // lines after idsBefore).
    void CloseBlocks(const TPageArray<std::uint32_t>& separators, std::size_t idsBefore);
    std::uint32_t InternLine(std::size_t offset, std::size_t length);
    void DropUnfinished();
    void SealTables();
    void AddUnfinished();

    std::string FileName;
    std::size_t ParallelFrom, ParseWindow;
    TPageArray<char> Text;
    bool EndsAtNul = false;
    bool Parsed = false;  // Text and the parse describe the file as last read
    TFileStamp Stamp;         // of the file as last read
    bool StampTells = false;  // and a later change of the file changes it
    TPageArray<char> Chunk;  // reading buffer for the comparison

    // The distinct lines in partitions by hash, so that each core can
    // intern its own; a line's id is its number in its partition's table
    // times Partitions plus the partition.
    static constexpr std::size_t PartitionBits = 1, Partitions = 1 << PartitionBits;
    const THashKey LineKey = THashKey::Random();  // the file's lines are hashed with it
    TLineTable Tables[Partitions];
    TPageArray<std::uint32_t> Ids;        // content lines, file order
    TPageArray<std::uint32_t> BlockEnds;  // end of each block in Ids
    std::size_t OpenBlockStart = 0;       // in Ids: where the block still open began
    std::size_t ParsedUpTo = 0;           // text offset where the first line not yet parsed begins
    bool SkipLineFeed = false;            // the parsed text ended with CR: an LF next belongs to it
    // What the last Refresh added for the unfinished end (the last line
    // without a break, the block still open); taken back before parsing on.
    bool UnfinishedId = false, UnfinishedBlock = false;
};
