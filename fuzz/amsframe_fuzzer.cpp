// libFuzzer target over the AMS/TCP frame parser and the reply decoders.
// Input: byte 0 picks the size of the pieces the rest is fed in (0 = all at once), the
// rest is the byte stream as it would come from the socket.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "controller/amsframe.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void inspect(const Ams::Frame &frame)
{
    check(frame.header.dataLength == quint32(frame.data.size()));
    // A frame the parser let through must encode back to a frame the parser accepts whole.
    AmsFrameParser again;
    again.append(Ams::buildFrame(frame.header, frame.data));
    Ams::Frame copy;
    check(again.next(copy) == AmsFrameParser::Status::Frame);
    check(copy.data == frame.data && copy.header.invokeId == frame.header.invokeId);

    const char *begin = frame.data.constData();
    const char *end = begin + frame.data.size();
    for (const quint32 maxLength : {0u, 4u, 1024u, 0xFFFFFFFFu}) {
        const Ams::Reply reply = Ams::decodeDataReply(frame, maxLength);
        if (reply.error == 0) {
            check(reply.length <= maxLength);
            check(reply.length == 0 || (reply.data >= begin && reply.data + reply.length <= end));
        }
    }
    Ams::decodeResultReply(frame);
    Ams::isReplyTo(frame.header, Ams::CommandRead, frame.header.invokeId);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t piece = data[0] == 0 ? size : data[0];
    const char *stream = reinterpret_cast<const char *>(data + 1);
    const size_t length = size - 1;

    AmsFrameParser parser;
    for (size_t pos = 0; pos < length; pos += piece) {
        const size_t n = pos + piece > length ? length - pos : piece;
        parser.append(stream + pos, qsizetype(n));
        Ams::Frame frame;
        AmsFrameParser::Status status;
        while ((status = parser.next(frame)) == AmsFrameParser::Status::Frame)
            inspect(frame);
        if (status == AmsFrameParser::Status::Broken) {
            check(parser.isBroken());
            return 0;
        }
    }
    return 0;
}
