// The one read loop: whole files and ranges, reads that come back short,
// and every failure as the platform's file errors with their messages.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <thread>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/ReadFile.h"
#include "platform/RewriteFile.h"
#include "support/FileFaults.h"
#include "support/TestFiles.h"

namespace {
// Bytes that tell every position apart (within 251 of each other).
std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 251);
    return s;
}

TEST(ReadFile, ReadsInPiecesToTheEndAndByOffset) {
    const TTempDir dir(TTempDir::ECwd::Keep);
    const std::string path = dir.Path("data");
    const std::string bytes = Pattern(200'000);
    dir.Write("data", bytes);
    TReadFile file(path);
    EXPECT_TRUE(file.Regular());
    EXPECT_FALSE(file.Folder());
    EXPECT_EQ(file.SizeHint(), bytes.size());

    std::string got(150'000, '\0');
    EXPECT_EQ(file.Read(got.data(), got.size()), got.size());
    EXPECT_EQ(got, bytes.substr(0, 150'000));
    // By offset: the position stays where the reads left it.
    std::string middle(1000, '\0');
    EXPECT_EQ(file.ReadAt(middle.data(), middle.size(), 99'500), middle.size());
    EXPECT_EQ(middle, bytes.substr(99'500, 1000));
    EXPECT_EQ(file.ReadAt(middle.data(), middle.size(), 199'900), 100u);  // fewer only at the end
    EXPECT_EQ(middle.substr(0, 100), bytes.substr(199'900));
    EXPECT_EQ(file.ReadAt(middle.data(), middle.size(), 300'000), 0u);
    // The rest, after what the buffer already held.
    std::string rest = "kept";
    file.ReadToEnd(rest);
    EXPECT_EQ(rest, "kept" + bytes.substr(150'000));
    // Regression: the rest was given room for the whole file again, which
    // doubled the memory a whole-file read took.
    EXPECT_LT(rest.capacity(), bytes.size());
    EXPECT_EQ(file.Read(got.data(), got.size()), 0u);
    file.Seek(7);
    EXPECT_EQ(file.Read(got.data(), 3), 3u);
    EXPECT_EQ(got.substr(0, 3), bytes.substr(7, 3));
}

TEST(ReadFile, ReadsMoreThanTheSizeItWasOpenedWith) {
    // The size when opened is a hint: what is appended after the open is
    // read too, in several rounds of growth.
    const TTempDir dir(TTempDir::ECwd::Keep);
    const std::string path = dir.Path("growing");
    dir.Write("growing", "start\n");
    TReadFile file(path);
    const std::string more = Pattern(300'000);
    AppendBytes(path, more);
    std::string all;
    file.ReadToEnd(all);
    EXPECT_EQ(all, "start\n" + more);
    EXPECT_EQ(ReadWholeFile(path), "start\n" + more);
}

TEST(ReadFile, ShortReadsFromAPipeAreReadOn) {
#ifdef _WIN32
    VELMORA_SKIP_ON_WINDOWS("no named pipes in the file system (mkfifo)");
#else
    // A named pipe hands the bytes over as the writer writes them: each read
    // may come back short, and the loop reads on until the writer is done.
    const TTempDir dir(TTempDir::ECwd::Keep);
    const std::string path = dir.Path("pipe");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const std::string bytes = Pattern(300'000);
    std::thread writer([&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        for (std::size_t at = 0; fd >= 0 && at < bytes.size(); at += 7001) {
            const std::size_t n = std::min<std::size_t>(7001, bytes.size() - at);
            if (::write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) break;
        }
        if (fd >= 0) ::close(fd);
    });
    std::string got;
    {
        TReadFile file(path);
        EXPECT_FALSE(file.Regular());
        got.resize(200'000);
        EXPECT_EQ(file.Read(got.data(), got.size()), got.size());
        file.ReadToEnd(got);
    }
    writer.join();
    EXPECT_EQ(got, bytes);
#endif
}

TEST(ReadFile, FailuresAreTheFileErrorsWithTheirMessages) {
    const TTempDir dir(TTempDir::ECwd::Keep);
    const std::string path = dir.Path("data");
    dir.Write("data", "some bytes\r\n");
    const std::string missing = dir.Path("missing");
    try {
        TReadFile file(missing);
        ADD_FAILURE() << "a missing file was opened";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing);
        EXPECT_EQ(e.Errno, ENOENT);
    }

    struct TCase {
        TFileCall Call;
        int Err;
        bool OpenFails;  // else the read fails
    };
    for (const TCase& c : {TCase{TFileCall::Open, EACCES, true}, TCase{TFileCall::Stat, EIO, true},
                           TCase{TFileCall::Read, EIO, false}, TCase{TFileCall::Read, EISDIR, false}}) {
        SCOPED_TRACE(static_cast<int>(c.Call));
        TScopedFileFaults faults;
        faults.Fail(c.Call, "data", c.Err);
        for (int way = 0; way < 3; ++way) {
            try {
                if (way == 0) ReadWholeFile(path);
                if (way == 1) ReadFileTail(path, 4);
                if (way == 2) {
                    TReadFile file(path);
                    char b[4];
                    file.ReadAt(b, sizeof b, 2);
                }
                ADD_FAILURE() << "read way " << way << " despite the fault";
            } catch (const EFOpenError& e) {
                EXPECT_TRUE(c.OpenFails) << way;
                EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
                EXPECT_EQ(e.Errno, c.Err);
            } catch (const EFReadError& e) {
                EXPECT_FALSE(c.OpenFails) << way;
                EXPECT_EQ(std::string(e.what()), "Cannot read file " + path);
                EXPECT_EQ(e.Errno, c.Err);
            }
        }
        // Whatever failed after the open, the descriptor was closed.
        std::size_t opens = 0, closes = 0;
        for (const auto& [call, name] : faults.Seen) {
            opens += call == TFileCall::Open && name == path;
            closes += call == TFileCall::Close && name == path;
        }
        EXPECT_EQ(closes, c.Call == TFileCall::Open ? 0u : opens);
    }
    // A folder: ReadWholeFile refuses it at the open.
    try {
        ReadWholeFile(dir.Path());
        ADD_FAILURE() << "a folder was read";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Errno, EISDIR);
    }
}

TEST(ReadFile, RewriteReadsThroughTheSameLoop) {
    // A read failure of the file being rewritten leaves it as it was.
    const TTempDir dir(TTempDir::ECwd::Keep);
    const std::string path = dir.Path("list");
    dir.Write("list", "one\r\n");
    {
        TScopedFileFaults faults;
        faults.Fail(TFileCall::Read, "list", EIO);
        EXPECT_THROW(RewriteFile(path, [](const std::string&, std::string& out) {
                         out = "two\r\n";
                         return true;
                     }),
                     EFReadError);
    }
    EXPECT_EQ(dir.Read("list"), "one\r\n");
    EXPECT_TRUE(RewriteFile(path, [](const std::string& old, std::string& out) {
        out = old + "two\r\n";
        return true;
    }));
    EXPECT_EQ(dir.Read("list"), "one\r\ntwo\r\n");
}
}  // namespace
