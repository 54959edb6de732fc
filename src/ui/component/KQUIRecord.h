// KQUIRecord: the one list of a UI class's stored fields, walked by the UI resource file's
// binary reader and writer here and by the layout tool's XML reader. A class lists its
// fields once, in stored order, each with its XML attribute name:
//
//     template <typename Fields>
//     void ListFields(Fields& fields) {
//         fields.U32("state", mState);
//         fields.Text("name", mName);
//     }
//
// A field stored only when an earlier one has a value is listed under that test: every
// visitor has set the earlier field by the time it comes to the test.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <type_traits>

#include "core/containers/KQArray16.h"
#include "core/streams/KQStreamIO.h"
#include "core/text/KQString.h"
#include "render/KQColor.h"

// Reads the fields from the resource file's bytes (little-endian). A short or failed read
// fails the stream (the stream readers report it as a file error); counted arrays that the
// stream cannot hold are refused before anything is allocated.
class KQUIRecordReader {
public:
    explicit KQUIRecordReader(std::istream& in) : mIn(in) {}

    void U8(const char*, std::uint8_t& value) { KQReadByte(mIn, &value); }
    void I8(const char*, std::int8_t& value) { KQReadChar(mIn, &value); }
    void Bool(const char*, bool& value) {
        std::uint8_t byte = 0;
        KQReadByte(mIn, &byte);
        value = byte != 0;
    }
    void U16(const char*, std::uint16_t& value) { KQReadUInt16(mIn, &value); }
    void I16(const char*, std::int16_t& value) { KQReadInt16(mIn, &value); }
    void U32(const char*, std::uint32_t& value) { KQReadUInt32(mIn, &value); }
    void I32(const char*, std::int32_t& value) { KQReadInt32(mIn, &value); }
    void Float(const char*, float& value) { KQReadFloat(mIn, &value); }
    void Color(const char*, KQColor& color) {
        float channels[4] = {};
        for (float& c : channels) KQReadFloat(mIn, &c);
        color = KQColor(channels[0], channels[1], channels[2], channels[3]);
    }
    void Bytes(const char*, std::uint8_t* bytes, std::uint32_t count) { KQReadData(mIn, bytes, count); }
    void Text(const char*, KQString& text) { KQString::ReadBinary(mIn, text); }
    void WideText(const char*, KQUnicodeString& text) { KQUnicodeString::ReadBinary(mIn, text); }
    // A u16 count, then count raw elements.
    template <typename T>
    void Array(const char*, KQArray16<T>& array) {
        static_assert(std::is_trivially_copyable_v<T>);
        std::uint16_t count = 0;
        KQReadUInt16(mIn, &count);
        std::uint64_t left = 0;
        if (!mIn || (KQStreamBytesLeft(mIn, left) && count * std::uint64_t{sizeof(T)} > left)) {
            mIn.setstate(std::ios::failbit);
            return;
        }
        array.SetCapacity(0);
        if (count == 0) return;
        if (!array.SetSize(count)) {
            mIn.setstate(std::ios::failbit);
            return;
        }
        KQReadData(mIn, array.begin(), count * sizeof(T));
    }

    bool Ok() const { return static_cast<bool>(mIn); }

private:
    std::istream& mIn;
};

// Writes the fields as the reader reads them.
class KQUIRecordWriter {
public:
    explicit KQUIRecordWriter(std::ostream& out) : mOut(out) {}

    void U8(const char*, const std::uint8_t& value) { KQWriteByte(mOut, &value); }
    void I8(const char*, const std::int8_t& value) { KQWriteChar(mOut, &value); }
    void Bool(const char*, const bool& value) {
        const std::uint8_t byte = value ? 1 : 0;
        KQWriteByte(mOut, &byte);
    }
    void U16(const char*, const std::uint16_t& value) { KQWriteUInt16(mOut, &value); }
    void I16(const char*, const std::int16_t& value) { KQWriteInt16(mOut, &value); }
    void U32(const char*, const std::uint32_t& value) { KQWriteUInt32(mOut, &value); }
    void I32(const char*, const std::int32_t& value) { KQWriteInt32(mOut, &value); }
    void Float(const char*, const float& value) { KQWriteFloat(mOut, &value); }
    void Color(const char*, const KQColor& color) {
        const float channels[4] = {color.r, color.g, color.b, color.a};
        for (const float& c : channels) KQWriteFloat(mOut, &c);
    }
    void Bytes(const char*, const std::uint8_t* bytes, std::uint32_t count) { KQWriteData(mOut, bytes, count); }
    void Text(const char*, const KQString& text) { KQString::WriteBinary(mOut, text); }
    void WideText(const char*, const KQUnicodeString& text) { KQUnicodeString::WriteBinary(mOut, text); }
    template <typename T>
    void Array(const char*, const KQArray16<T>& array) {
        const std::uint16_t count = array.Size();
        KQWriteUInt16(mOut, &count);
        if (count) KQWriteData(mOut, array.begin(), count * sizeof(T));
    }

    bool Ok() const { return static_cast<bool>(mOut); }

private:
    std::ostream& mOut;
};
