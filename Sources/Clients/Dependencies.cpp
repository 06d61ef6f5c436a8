/*
 * Builds the test dependency context, plus the fixed date and counting UUID generators that tests
 * put in place of the reporting now and uuid entries. testValue takes each client's own testValue
 * and builds clock and hauntingClock from the two clocks it is given. incrementingUUIDs wraps
 * incrementingUUID with a counter that every copy shares.
 */
#include "Clients/Dependencies.hpp"

#include "Clients/Unimplemented.hpp"

namespace wraithly {

Dependencies Dependencies::testValue(AnyClock continuousClock, AnyClock suspendingClock) {
    return Dependencies{
        .applicationClient = ApplicationClient::testValue(),
        .beaconryClient = BeaconryClient::testValue(),
        .calendar = std::make_shared<const FixedOffsetCalendar>(0),
        .certificateClient = CertificateClient::testValue(),
        .clock = continuousClock,
        .cursorClient = CursorClient::testValue(),
        .continuousClock = continuousClock,
        .suspendingClock = suspendingClock,
        .hauntingClock = HauntingClockClient::make(continuousClock, suspendingClock),
        .now =
            [where = std::source_location::current()] {
                // The report flags that a test used an entry it never set, but the call still
                // returns, so the code under test keeps running.
                reportUnimplemented("Dependencies.now", where);
                return Date{0};
            },
        .overlayClient = OverlayClient::testValue(),
        .randomClient = RandomClient::testValue(),
        .systemTimeClient = SystemTimeClient::testValue(),
        .updateClient = UpdateClient::testValue(),
        .uuid =
            [where = std::source_location::current()] {
                reportUnimplemented("Dependencies.uuid", where);
                return UUID();
            },
        .windowClient = WindowClient::testValue(),
    };
}

DateGenerator Dependencies::constantDate(Date date) {
    return [date] { return date; };
}

UUID Dependencies::incrementingUUID(std::uint64_t n) {
    UUID::Bytes bytes{};
    // Writes n big-endian into the last eight bytes and leaves the first eight zero. For n = 258
    // (0x0102), bytes[15] = 0x02 and bytes[14] = 0x01, so the UUID ends in ...-000000000102.
    for (int i = 0; i < 8; ++i) bytes[15 - i] = static_cast<std::uint8_t>(n >> (8 * i));
    return UUID(bytes);
}

UUIDGenerator Dependencies::incrementingUUIDs() {
    // The counter lives on the heap, so every copy of the returned function shares it. The
    // post-increment makes the first call give 0, and the unsigned count wraps to 0 after 2^64
    // calls.
    auto next = std::make_shared<std::uint64_t>(0);
    return [next] { return incrementingUUID((*next)++); };
}

}  // namespace wraithly
