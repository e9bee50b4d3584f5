/*
 * Writes small images to disk with pf::WritePng, reads them back with pf::ReadPng and compares
 * pixels, raw file bytes and error texts. Each test works in its own temporary directory, which
 * the fixture creates before it and deletes afterwards. Generated pixel data goes through the
 * writer, and the resulting file is either read back, inspected byte by byte, or damaged and
 * stored again to see the reader refuse it. The last test covers targets that cannot be written
 * and a source that cannot be opened.
 */
#include "platform/PngWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

namespace fs = std::filesystem;

class PngWriterTest : public ::testing::Test {
protected:
    // The same seed and test name give the same path again, so leftovers of an interrupted run are
    // removed before the directory is made.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("armory-png-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Four bytes per pixel, with the product widened before multiplying. The values vary from byte
    // to byte (0 first, then 7919 >> 3 = 989, stored as 221), so swapped channels or shifted rows
    // would show.
    static std::vector<std::uint8_t> Pattern(int w, int h) {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i * 7919u) >> 3);
        return px;
    }
    // A file that cannot be opened yields an empty vector, so callers check the size before
    // indexing.
    static std::vector<std::uint8_t> Bytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The stream closes on return, so the bytes are on file before the reader opens it.
    static void Store(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path dir_;
};

TEST_F(PngWriterTest, ReadsBackWhatItWrote) {
    // 1x1, an odd row length, and an image larger than one stored deflate block (64 KiB).
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 2}, {200, 120}};
    // All sizes use one file name, so the later rounds also cover replacing an existing image.
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const auto px = Pattern(w, h);
        const fs::path file = dir_ / "image.png";
        std::string error;
        ASSERT_TRUE(pf::WritePng(file.string(), w, h, px.data(), &error)) << error;
        EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

        int rw = 0, rh = 0;
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(pf::ReadPng(file.string(), &rw, &rh, &back, &error)) << error;
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);
        EXPECT_EQ(back, px);
    }
}

TEST_F(PngWriterTest, FileIsAStandardPng) {
    const auto px = Pattern(4, 4);
    const fs::path file = dir_ / "image.png";
    ASSERT_TRUE(pf::WritePng(file.string(), 4, 4, px.data(), nullptr));
    const auto bytes = Bytes(file);
    // Signature, IHDR chunk (4 length, 4 type, 13 data, 4 CRC) and IEND chunk. Stopping here keeps
    // the iterator arithmetic below within the vector.
    ASSERT_GT(bytes.size(), 8u + 25u + 12u);
    const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin()));
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    // Every PNG ends with the same empty IEND chunk, whose CRC-32 is fixed by the format.
    const std::uint8_t end[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    EXPECT_TRUE(std::equal(end, end + 12, bytes.end() - 12));
}

TEST_F(PngWriterTest, RejectsDamagedFiles) {
    const auto px = Pattern(64, 64);
    const fs::path file = dir_ / "image.png";
    ASSERT_TRUE(pf::WritePng(file.string(), 64, 64, px.data(), nullptr));
    const auto good = Bytes(file);

    struct Damage {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Damage> cases;
    auto flipped = good;
    flipped[good.size() / 2] ^= 0x40;  // inside the image data
    cases.push_back({"a flipped pixel byte", flipped});
    cases.push_back({"a truncated file", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2)});
    cases.push_back({"no signature", std::vector<std::uint8_t>(good.begin() + 8, good.end())});
    cases.push_back({"an empty file", {}});

    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        const fs::path bad = dir_ / "bad.png";
        Store(bad, d.bytes);
        std::string error;
        // Starts at a value no image has, so a reader that stored a size before failing would be
        // noticed.
        int w = -1, h = -1;
        std::vector<std::uint8_t> back;
        EXPECT_FALSE(pf::ReadPng(bad.string(), &w, &h, &back, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(w, -1);
        EXPECT_TRUE(back.empty());
    }
}

TEST_F(PngWriterTest, ReportsWhatCannotBeWritten) {
    const auto px = Pattern(2, 2);
    std::string error;
    EXPECT_FALSE(pf::WritePng((dir_ / "missing" / "image.png").string(), 2, 2, px.data(), &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir_ / "missing"));

    error.clear();
    EXPECT_FALSE(pf::WritePng((dir_ / "empty.png").string(), 0, 2, px.data(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(dir_ / "empty.png"));

    // A device that takes no bytes (a node like /dev/full, made here so nothing shared is at
    // stake): the write fails and the device stays a device.
    const fs::path full = dir_ / "full";
    // Creating a device node needs privileges; where that is refused, this part is skipped rather
    // than failed.
    if (::mknod(full.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0) {
        error.clear();
        EXPECT_FALSE(pf::WritePng(full.string(), 2, 2, px.data(), &error));
        EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
        // A writer that renamed a finished temporary file over the target would have left a
        // regular file here.
        EXPECT_TRUE(fs::is_character_file(full));
    }

    error.clear();
    EXPECT_FALSE(pf::ReadPng((dir_ / "nothing.png").string(), nullptr, nullptr, nullptr, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
