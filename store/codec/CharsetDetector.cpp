/*
 * Runs uchardet once over the whole buffer and returns its charset name, deleting the detector
 * before either return; nullopt when it cannot be created or rejects the data.
 */
#include "store/codec/CharsetDetector.h"

#include <uchardet/uchardet.h>

std::optional<QByteArray> CharsetDetector::detect(QByteArrayView bytes)
{
    uchardet_t detector = uchardet_new();
    if (!detector)
        return std::nullopt;
    const bool ok = uchardet_handle_data(detector, bytes.data(), size_t(bytes.size())) == 0;
    uchardet_data_end(detector);
    const QByteArray name = ok ? QByteArray(uchardet_get_charset(detector)) : QByteArray();
    uchardet_delete(detector);
    if (!ok)
        return std::nullopt;
    return name;
}
