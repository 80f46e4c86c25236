// The binary data files (smsc.dat, phones.dat, group files, queue.dat). The
// first byte chooses the record type; the rest is the file. Property: the
// records read, written again and read back are the same records, the
// written bytes are as long as the part of the file that was read, and
// writing them once more gives the same bytes.
#include "fuzz_check.h"

#include "store/datafiles.h"

namespace {

template <typename T>
void roundTrip(const QByteArray &bytes)
{
    QVector<T> records;
    const FileResult r = DataFiles::decodeAll(bytes, &records);
    FUZZ_CHECK(r.recordsRead == records.size());
    FUZZ_CHECK(r.ok() || (r.offset >= 0 && r.offset < bytes.size() && !r.message.isEmpty()));
    QByteArray again;
    for (const T &t : records) {
        const QByteArray one = DataFiles::encode(t);
        FUZZ_CHECK(!one.isEmpty());
        again += one;
    }
    FUZZ_CHECK(again.size() == (r.ok() ? bytes.size() : r.offset));
    QVector<T> back;
    FUZZ_CHECK(DataFiles::decodeAll(again, &back).ok());
    FUZZ_CHECK(back == records);
    QByteArray third;
    for (const T &t : back)
        third += DataFiles::encode(t);
    FUZZ_CHECK(third == again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const quint8 type = in.byte() % 4;
    const QByteArray file = in.rest();
    switch (type) {
    case 0:
        roundTrip<ServiceCentre>(file);
        break;
    case 1:
        roundTrip<DirectoryEntry>(file);
        break;
    case 2:
        roundTrip<NameRecord>(file);
        break;
    default:
        roundTrip<QueueEntry>(file);
        break;
    }
    return 0;
}
