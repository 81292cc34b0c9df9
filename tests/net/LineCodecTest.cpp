/*
 * Tests the line codec: a LineDecoder buffers the bytes it is fed and gives back one line per
 * next() call. Once a line grows too long, the decoder fails and stays failed. encodeLine and
 * encodeLineChecked turn text into ASCII ending in CR LF. Every decoder test feeds first and then
 * reads, mostly through drain, and the last test feeds encoder output straight into a decoder.
 */
#include "net/LineCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane::net {
namespace {

// Calls next() until its status is anything but Line, so a partial line still buffered or an
// Overflow simply ends the list; a caller that cares checks bufferedBytes or the status
// afterwards.
std::vector<std::string> drain(LineDecoder& decoder) {
    std::vector<std::string> lines;
    for (auto result = decoder.next(); result.status == LineDecoder::Status::Line;
         result = decoder.next()) {
        lines.push_back(result.line);
    }
    return lines;
}

TEST(LineDecoderTest, SplitsAtLfAndDropsOneCr) {
    LineDecoder decoder;
    // Trace: "three\r\r\n" loses only the CR right before the LF, so "three\r" survives; "\r\n"
    // and "\n" each give an empty line; "rest" has no LF yet and stays buffered, which is the 4
    // bytes checked below.
    decoder.feed("one\r\ntwo\nthree\r\r\n\r\n\nrest");
    EXPECT_EQ(drain(decoder), (std::vector<std::string>{"one", "two", "three\r", "", ""}));
    EXPECT_EQ(decoder.bufferedBytes(), 4u);
}

TEST(LineDecoderTest, LinesSplitAcrossFeedsAreJoined) {
    LineDecoder decoder;
    const std::string wire = "Globalchat~bob~hi\r\nUserListUpdate,1,bob\r\n";
    std::vector<std::string> lines;
    // Feeding one byte at a time and draining after each feed shows that a line is held across
    // feeds and handed out once, when its LF arrives, without its CR.
    for (const char c : wire) {
        decoder.feed(std::string(1, c));
        for (const auto& line : drain(decoder)) {
            lines.push_back(line);
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Globalchat~bob~hi", "UserListUpdate,1,bob"}));
}

TEST(LineDecoderTest, BytesAbove127BecomeReplacementCharacters) {
    LineDecoder decoder;
    // The valid two-byte "\xC3\xA9" still yields two replacement characters, one per byte, as does
    // the lone 0xFF; each replacement is the three bytes EF BF BD.
    decoder.feed("a\xC3\xA9z\xFF\r\n");
    const auto result = decoder.next();
    ASSERT_EQ(result.status, LineDecoder::Status::Line);
    EXPECT_EQ(result.line, "a\xEF\xBF\xBD\xEF\xBF\xBDz\xEF\xBF\xBD");
}

TEST(LineDecoderTest, LineAtTheLimitPassesOneByteMoreFails) {
    {
        LineDecoder decoder;
        // The limit counts the line without its LF: kMaxLineBytes bytes of text followed by LF
        // still pass.
        decoder.feed(std::string(kMaxLineBytes, 'x') + "\n");
        const auto result = decoder.next();
        ASSERT_EQ(result.status, LineDecoder::Status::Line);
        EXPECT_EQ(result.line.size(), kMaxLineBytes);
    }
    {
        LineDecoder decoder;
        // One byte more gives Overflow, and afterwards the decoder is failed for good: feed
        // returns false and next keeps reporting Overflow even for a well-formed "ok\n".
        decoder.feed(std::string(kMaxLineBytes + 1, 'x') + "\n");
        EXPECT_EQ(decoder.next().status, LineDecoder::Status::Overflow);
        EXPECT_TRUE(decoder.failed());
        EXPECT_FALSE(decoder.feed("ok\n"));
        EXPECT_EQ(decoder.next().status, LineDecoder::Status::Overflow);
    }
}

TEST(LineDecoderTest, OverlongLineFailsBeforeItsLfArrives) {
    // A peer that never sends LF must not make us buffer without bound.
    LineDecoder decoder;
    // The overflow must come after more than kMaxLineBytes bytes have arrived, never earlier, and
    // within 20 chunks of 1000, without any LF.
    for (int i = 0; i < 20; ++i) {
        decoder.feed(std::string(1000, 'x'));
        if (decoder.next().status == LineDecoder::Status::Overflow) {
            EXPECT_GT(static_cast<std::size_t>((i + 1) * 1000), kMaxLineBytes);
            return;
        }
    }
    FAIL() << "no overflow reported";
}

TEST(LineEncoderTest, EncodesAsciiAndReplacesEverythingElse) {
    struct Case {
        std::string text;
        std::string wire;
    };
    const std::vector<Case> cases = {
        {"ClientVersionCheck~Quorvex 3836", "ClientVersionCheck~Quorvex 3836\r\n"},
        {"", "\r\n"},
        {"caf\xC3\xA9", "caf?\r\n"},         // two-byte character, one "?"
        {"\xF0\x9F\x98\x80!", "?!\r\n"},     // four-byte character, one "?"
        {"bad\xFFutf", "bad?utf\r\n"},       // invalid byte
        {"two\r\nlines", "two??lines\r\n"},  // a value can never split a line
        {"tab\tkept", "tab\tkept\r\n"},
    };
    for (const auto& c : cases) {
        // A whole multi-byte UTF-8 character becomes one "?", an invalid byte becomes its own "?",
        // CR and LF inside the text are replaced, tab is kept, and CR LF is always appended, so
        // empty text gives just "\r\n".
        EXPECT_EQ(encodeLine(c.text), c.wire) << c.text;
    }
}

TEST(LineEncoderTest, CheckedEncodingRefusesOverlongLines) {
    // kMaxLineBytes - 1 bytes of text are accepted and kMaxLineBytes are refused, so the checked
    // encoder allows one byte less text than the decoder accepts.
    EXPECT_TRUE(encodeLineChecked(std::string(kMaxLineBytes - 1, 'a')).has_value());
    EXPECT_FALSE(encodeLineChecked(std::string(kMaxLineBytes, 'a')).has_value());
}

TEST(LineCodecTest, EncodedLinesDecodeToTheirAsciiText) {
    LineDecoder decoder;
    // Encoding already turned each "é" into one "?", so the decoder sees only ASCII and returns
    // the texts unchanged.
    decoder.feed(encodeLine("AddNickName~Build-game player~box"));
    decoder.feed(encodeLine("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(drain(decoder),
              (std::vector<std::string>{"AddNickName~Build-game player~box", "?t?"}));
}

}  // namespace
}  // namespace quorvane::net
