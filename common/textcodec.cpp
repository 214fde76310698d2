#include "common/textcodec.h"

#include <QStringDecoder>

#include <iconv.h>
#include <cerrno>
#include <memory>

namespace common {

namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle openConverter(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return IconvHandle{};
    return IconvHandle{cd};
}

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Converts all of `bytes` onto `out`. At an invalid or cut-off sequence: with `replace`, a
// replacement character stands for its first byte and the rest goes on; otherwise false.
bool convertAll(const IconvHandle& cd, QByteArrayView bytes, QByteArray& out, bool replace) {
    char* in = const_cast<char*>(bytes.data());  // iconv's signature; it does not write input
    size_t inLeft = static_cast<size_t>(bytes.size());
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(static_cast<iconv_t>(cd.get()), &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
        if (rc != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ: an invalid byte; EINVAL: a lead byte cut off at the end.
        if (!replace) return false;
        out.append(kReplacement);
        ++in;
        --inLeft;
        iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, nullptr, nullptr);
    }
    return true;
}

}  // namespace

bool isUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder(bytes);  // the decoder is lazy: convert to run it
    return !decoder.hasError();
}

QByteArray gbkToUtf8(QByteArrayView bytes) {
    QByteArray out;
    const IconvHandle cd = openConverter("UTF-8", "GBK");
    if (!cd) {
        // No GBK converter installed: keep the ASCII, mark the rest as undecodable.
        for (const char c : bytes) {
            if (static_cast<unsigned char>(c) < 0x80)
                out.append(c);
            else
                out.append(kReplacement);
        }
        return out;
    }
    // A GBK character pair becomes at most 3 UTF-8 bytes, so twice the input always fits.
    out.reserve(bytes.size() * 2 + 16);
    convertAll(cd, bytes, out, true);
    return out;
}

std::optional<QByteArray> utf8ToGbk(QByteArrayView utf8) {
    const IconvHandle cd = openConverter("GBK", "UTF-8");
    if (!cd) return std::nullopt;
    QByteArray out;
    if (!convertAll(cd, utf8, out, false)) return std::nullopt;
    return out;
}

}  // namespace common
