// A recorder library with 12 of the 13 exports (GetEncodeData is missing).
// Every export counts its calls, so a test can see that none reached it.
#include <cstdint>

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int vxtest_calls;
int vxtest_calls = 0;

EXPORT int32_t GetDeviceInfo(uint32_t* device, const char** id) {
  ++vxtest_calls;
  static const char kId[] = "HALFLIB1";
  if (device) *device = 1;
  if (id) *id = kId;
  return 2;
}
EXPORT int32_t InitUSBPortEx(void*, int32_t) { return ++vxtest_calls, 2; }
EXPORT int32_t CloseUSBPort(int32_t) { return ++vxtest_calls, 2; }
EXPORT int32_t GetDSSFileInfoFirst(uint8_t, void*) { return ++vxtest_calls, 2; }
EXPORT int32_t GetDSSFileInfoNext(uint8_t, void*) { return ++vxtest_calls, 2; }
EXPORT int32_t GetDSSFileNum(uint8_t, uint32_t*) { return ++vxtest_calls, 2; }
EXPORT int32_t OpenKT1File(uint8_t, uint8_t, uint32_t, void*) { return ++vxtest_calls, 2; }
EXPORT int32_t ReadKT1File(uint8_t*, void*, uint32_t*) { return ++vxtest_calls, 2; }
EXPORT int32_t StopKT1() { return ++vxtest_calls, 2; }
EXPORT int32_t DeleteKT1File(uint8_t, uint16_t) { return ++vxtest_calls, 2; }
EXPORT int32_t SetPCTimeToKT1(const void*) { return ++vxtest_calls, 2; }
EXPORT int32_t StartDSSRecording(uint8_t, int32_t) { return ++vxtest_calls, 2; }
