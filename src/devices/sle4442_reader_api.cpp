/*
 * Hex conversion shared by every SLE4442 reader.
 */
#include "devices/sle4442_reader_api.h"

namespace velora {

int Sle4442ReaderApi::asc_hex(const QByteArray &ascii, QByteArray *hex, int length)
{
    // For length 3 the first 6 characters count, so "A1B2C3D4" gives bytes A1 B2 C3. Any non-hex
    // among them returns -1 and leaves *hex unchanged.
    if (length < 0 || ascii.size() < 2 * length)
        return -1;
    const QByteArray digits = ascii.left(2 * length);
    for (char c : digits) {
        const bool isHex =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!isHex)
            return -1;
    }
    if (hex)
        *hex = QByteArray::fromHex(digits);
    return 0;
}

} // namespace velora
