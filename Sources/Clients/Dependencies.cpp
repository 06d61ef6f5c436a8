#include "Clients/Dependencies.hpp"

#include "Clients/Unimplemented.hpp"

namespace wraithly {

Dependencies Dependencies::testValue(AnyClock continuousClock, AnyClock suspendingClock) {
    auto hauntingClock = HauntingClockClient::make(continuousClock, suspendingClock);
    return Dependencies{
        ApplicationClient::testValue(),
        BeaconryClient::testValue(),
        std::make_shared<const FixedOffsetCalendar>(0),
        CertificateClient::testValue(),
        continuousClock,
        CursorClient::testValue(),
        continuousClock,
        suspendingClock,
        std::move(hauntingClock),
        [where = std::source_location::current()] {
            reportUnimplemented("Dependencies.now", where);
            return Date{0};
        },
        OverlayClient::testValue(),
        RandomClient::testValue(),
        SystemTimeClient::testValue(),
        UpdateClient::testValue(),
        [where = std::source_location::current()] {
            reportUnimplemented("Dependencies.uuid", where);
            return UUID();
        },
        WindowClient::testValue(),
    };
}

DateGenerator Dependencies::constantDate(Date date) {
    return [date] { return date; };
}

UUID Dependencies::incrementingUUID(std::uint64_t n) {
    UUID::Bytes bytes{};
    for (int i = 0; i < 8; ++i) bytes[15 - i] = static_cast<std::uint8_t>(n >> (8 * i));
    return UUID(bytes);
}

UUIDGenerator Dependencies::incrementingUUIDs() {
    auto next = std::make_shared<std::uint64_t>(0);
    return [next] { return incrementingUUID((*next)++); };
}

}  // namespace wraithly
