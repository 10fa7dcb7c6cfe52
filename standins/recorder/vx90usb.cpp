// The virtual recorder behind the recorder library's 13 exports: a card folder
// (CARD_FORMAT.md) stands for the recorder and its memory card.
#include "vx90usb.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cardformat.h"
#include "micstream.h"

static_assert(sizeof(vx::RecorderFileInfo) == sizeof(vxcard::FileInfo::bytes));
static_assert(sizeof(VxTransferRecord) == 12 && sizeof(VxSystemTime) == 16);

#define VX_EXPORT extern "C" VX90USB_API

namespace {

using namespace vxcard;

// Identifies one version of the faults file, so that a change restarts the counts.
struct FileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const fs::path& p) {
  struct stat st {};
  FileStamp s;
  if (::stat(p.c_str(), &st) == 0) {
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }
  return s;
}

class VirtualRecorder {
 public:
  std::mutex mu;  // serialises every export

  // --- connection ---
  fs::path card;  // where the card was found at the last connect
  bool portOpen = false;

  bool CardPresent() const {
    if (settled) return present;
    return !card.empty() && ::access((card / kIdentityFile).c_str(), F_OK) == 0;
  }

  // --- the card folder watched while a recording is read ---
  // A transfer reads a recording in 512-byte blocks; looking up the identity
  // file and the faults file for each of them costs more than the read. While
  // a recording is open the card folder is watched instead: both are looked
  // at again only after something in the folder changed (a pulled card, a
  // declared vanish, a new faults file). Without the watch every call looks.
  int watchFd = -1;
  bool settled = false;  // `present` and the faults are current
  bool present = false;

  void Watch() {
    Unwatch();
    watchFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watchFd < 0) return;
    constexpr uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE |
                                  IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
    if (::inotify_add_watch(watchFd, card.c_str(), kChanges) < 0) {
      Unwatch();
      return;
    }
    // Looked at after the watch is in place, so no change falls in between.
    RefreshFaults();
    present = !card.empty() && ::access((card / kIdentityFile).c_str(), F_OK) == 0;
    settled = true;
  }
  void Unwatch() {
    if (watchFd >= 0) ::close(watchFd);
    watchFd = -1;
    settled = false;
  }
  // Before each call: brings the faults (and, while watched, the card's
  // presence) up to date.
  void Look() {
    if (watchFd >= 0) {
      alignas(inotify_event) char events[4096];
      bool changed = false;
      while (::read(watchFd, events, sizeof events) > 0) changed = true;
      if (!changed) return;
      settled = false;
      RefreshFaults();
      present = !card.empty() && ::access((card / kIdentityFile).c_str(), F_OK) == 0;
      settled = true;
      return;
    }
    RefreshFaults();
  }
  // Looks for the card again (GetDeviceInfo, InitUSBPortEx).
  void Relocate() {
    fs::path found = LocateCard();
    if (found != card) {
      EndAll();
      portOpen = false;
      card = found;
    }
  }

  // --- injected faults ---
  FileStamp faultsStamp;
  Faults faults;
  std::map<std::string, uint64_t> calls;
  uint64_t blocksMoved = 0;
  bool vanished = false;

  // While no card is there the last state is kept, so that a card that was
  // pulled out by a declared vanish does not vanish again when plugged back in.
  void RefreshFaults() {
    if (card.empty()) return;
    FileStamp stamp = StampOf(card / kFaultsFile);
    if (stamp == faultsStamp) return;
    faultsStamp = stamp;
    faults = Faults{};
    std::string text;
    if (stamp.exists && ReadTextFile(card / kFaultsFile, text)) faults = ParseFaults(text);
    calls.clear();
    blocksMoved = 0;
    vanished = false;
  }

  // Counts the call; returns the injected result, or 0 when the call goes ahead.
  // `slowMs` receives the injected delay.
  int32_t Fault(const char* name, int& slowMs) {
    Look();
    uint64_t n = ++calls[name];
    auto slow = faults.slowMs.find(name);
    slowMs = slow == faults.slowMs.end() ? 0 : slow->second;
    for (const auto& r : faults.rules) {
      if (r.exportName == name && n > r.after && (!r.once || n == r.after + 1)) {
        NoteFired(std::string(name) + " " + std::to_string(r.code) + " at call " + std::to_string(n));
        return r.code;
      }
    }
    return 0;
  }

  // Adds a line to the card's record of the faults that fired, so that a test
  // can tell a declared fault from one that happened.
  void NoteFired(const std::string& what) const {
    if (card.empty()) return;
    const int record = ::open((card / kFaultsFiredFile).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                              0644);
    if (record < 0) return;
    const std::string line = what + "\n";
    [[maybe_unused]] const ssize_t written = ::write(record, line.data(), line.size());
    ::close(record);
  }

  // A block went over the link; may pull the card out as declared.
  void BlockMoved() {
    ++blocksMoved;
    if (!vanished && faults.vanishAfterBlocks && blocksMoved >= *faults.vanishAfterBlocks) {
      vanished = true;
      NoteFired("vanish after-blocks " + std::to_string(blocksMoved));
      std::error_code ec;
      fs::rename(card / kIdentityFile, card / kUnpluggedIdentityFile, ec);
    }
  }

  // --- listing ---
  int listFolder = 0;
  std::vector<Recording> listing;
  size_t listNext = 0;

  // --- transfer ---
  int fd = -1;
  uint32_t blocks = 0;
  uint32_t delivered = 0;
  bool ended = false;

  void CloseTransfer() {
    Unwatch();
    if (fd >= 0) ::close(fd);
    fd = -1;
    blocks = delivered = 0;
    ended = false;
  }

  // --- stream ---
  std::unique_ptr<MicStream> stream;
  MicStream::Block pending{};
  size_t pendingOffset = kBlockBytes;  // kBlockBytes: nothing pending

  void EndAll() {
    listFolder = 0;
    listing.clear();
    listNext = 0;
    CloseTransfer();
    stream.reset();
    pendingOffset = kBlockBytes;
  }
};

VirtualRecorder& Rec() {
  static VirtualRecorder r;
  return r;
}

// Runs one export: counts it against the faults, applies an injected delay
// (without holding the lock) and then the body under the lock.
template <typename Body>
int32_t Call(const char* name, Body body) {
  VirtualRecorder& r = Rec();
  std::unique_lock lock(r.mu);
  int slowMs = 0;
  int32_t injected = r.Fault(name, slowMs);
  if (slowMs > 0) {
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
    lock.lock();
  }
  if (injected != 0) return injected;
  return body(r);
}

// The state every operation but GetDeviceInfo and InitUSBPortEx needs.
int32_t Ready(const VirtualRecorder& r) {
  if (!r.portOpen || !r.CardPresent()) return VX_NO_RESPONSE;
  return VX_OK;
}

thread_local char t_identifier[9];

}  // namespace

VX_EXPORT int32_t GetDeviceInfo(uint32_t* deviceNumber, const char** identifier) {
  return Call("GetDeviceInfo", [&](VirtualRecorder& r) -> int32_t {
    r.Relocate();
    Identity id;
    if (r.card.empty() || !ReadIdentity(r.card, id)) return VX_NOT_CONNECTED;
    if (deviceNumber != nullptr) *deviceNumber = id.device;
    std::memcpy(t_identifier, id.id.data(), 8);
    t_identifier[8] = '\0';
    if (identifier != nullptr) *identifier = t_identifier;
    return VX_OK;
  });
}

VX_EXPORT int32_t InitUSBPortEx(void* /*window*/, int32_t reserved) {
  return Call("InitUSBPortEx", [&](VirtualRecorder& r) -> int32_t {
    if (reserved != 0) return VX_BAD_REQUEST;
    r.Relocate();
    Identity id;
    if (r.card.empty() || !ReadIdentity(r.card, id)) {
      r.portOpen = false;
      return VX_NOT_CONNECTED;
    }
    r.portOpen = true;
    return VX_OK;
  });
}

VX_EXPORT int32_t CloseUSBPort(int32_t /*reserved*/) {
  return Call("CloseUSBPort", [](VirtualRecorder& r) -> int32_t {
    r.EndAll();
    r.portOpen = false;
    return VX_OK;
  });
}

VX_EXPORT int32_t GetDSSFileInfoFirst(uint8_t folder, vx::RecorderFileInfo* info) {
  return Call("GetDSSFileInfoFirst", [&](VirtualRecorder& r) -> int32_t {
    if (int32_t rc = Ready(r); rc != VX_OK) return rc;
    fs::path dir = FolderPath(r.card, folder);
    if (dir.empty() || info == nullptr) return VX_BAD_REQUEST;
    r.listing = ListRecordings(dir);
    r.listFolder = folder;
    r.listNext = 0;
    if (r.listing.empty()) return VX_END_OF_LIST;
    std::memcpy(info, r.listing[0].info.bytes.data(), sizeof *info);
    r.listNext = 1;
    return VX_OK;
  });
}

VX_EXPORT int32_t GetDSSFileInfoNext(uint8_t folder, vx::RecorderFileInfo* info) {
  return Call("GetDSSFileInfoNext", [&](VirtualRecorder& r) -> int32_t {
    if (int32_t rc = Ready(r); rc != VX_OK) return rc;
    if (info == nullptr || folder != r.listFolder) return VX_BAD_REQUEST;
    if (r.listNext >= r.listing.size()) return VX_END_OF_LIST;
    std::memcpy(info, r.listing[r.listNext].info.bytes.data(), sizeof *info);
    ++r.listNext;
    return VX_OK;
  });
}

VX_EXPORT int32_t GetDSSFileNum(uint8_t folder, uint32_t* count) {
  return Call("GetDSSFileNum", [&](VirtualRecorder& r) -> int32_t {
    if (int32_t rc = Ready(r); rc != VX_OK) return rc;
    fs::path dir = FolderPath(r.card, folder);
    if (dir.empty() || count == nullptr) return VX_BAD_REQUEST;
    *count = static_cast<uint32_t>(ListRecordingPaths(dir).size());
    return VX_OK;
  });
}

VX_EXPORT int32_t OpenKT1File(uint8_t folder, uint8_t position, uint32_t blockSize, VxTransferRecord* record) {
  return Call("OpenKT1File", [&](VirtualRecorder& r) -> int32_t {
    if (int32_t rc = Ready(r); rc != VX_OK) return rc;
    fs::path dir = FolderPath(r.card, folder);
    if (dir.empty() || record == nullptr || blockSize != kBlockBytes || position == 0) return VX_BAD_REQUEST;
    auto paths = ListRecordingPaths(dir);
    if (position > paths.size()) return VX_BAD_REQUEST;
    Recording rec;
    if (!ReadRecordingHeader(paths[position - 1u], rec)) return VX_COMM_ERROR;
    r.CloseTransfer();
    r.fd = ::open(rec.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (r.fd < 0) return VX_COMM_ERROR;
    r.blocks = rec.blocks;
    r.ended = rec.blocks == 0;
    r.Watch();
    record->fileSize = rec.blocks * kBlockBytes;
    record->bytesRead = 0;
    record->endFlag = r.ended ? 1 : 0;
    return VX_OK;
  });
}

VX_EXPORT int32_t ReadKT1File(uint8_t* buffer, VxTransferRecord* record, uint32_t* reserved) {
  return Call("ReadKT1File", [&](VirtualRecorder& r) -> int32_t {
    if (reserved != nullptr) *reserved = 0;
    if (buffer == nullptr || record == nullptr) return VX_BAD_REQUEST;
    if (r.fd < 0) return r.CardPresent() ? VX_BAD_REQUEST : VX_NO_RESPONSE;
    if (!r.CardPresent()) {
      r.CloseTransfer();
      return VX_COMM_ERROR;
    }
    if (r.delivered >= r.blocks) {
      std::memset(buffer, 0, kBlockBytes);
      r.ended = true;
    } else {
      const off_t at = static_cast<off_t>(kRecordingHeaderBytes) + static_cast<off_t>(r.delivered) * kBlockBytes;
      if (::pread(r.fd, buffer, kBlockBytes, at) != static_cast<ssize_t>(kBlockBytes)) {
        r.CloseTransfer();
        return VX_COMM_ERROR;
      }
      ++r.delivered;
      r.BlockMoved();
    }
    record->fileSize = r.blocks * kBlockBytes;
    record->bytesRead = r.delivered * kBlockBytes;
    record->endFlag = r.ended ? 1 : 0;
    return VX_OK;
  });
}

VX_EXPORT int32_t StopKT1(void) {
  return Call("StopKT1", [](VirtualRecorder& r) -> int32_t {
    r.EndAll();
    return VX_OK;
  });
}

VX_EXPORT int32_t DeleteKT1File(uint8_t folder, uint16_t index) {
  return Call("DeleteKT1File", [&](VirtualRecorder& r) -> int32_t {
    if (int32_t rc = Ready(r); rc != VX_OK) return rc;
    fs::path dir = FolderPath(r.card, folder);
    if (dir.empty() || index == 0) return VX_BAD_REQUEST;
    auto paths = ListRecordingPaths(dir);
    std::vector<fs::path> doomed;
    if (index == VX_DELETE_ALL) {
      doomed = paths;
    } else if (index <= paths.size()) {
      doomed.push_back(paths[index - 1u]);
    } else {
      return VX_BAD_REQUEST;
    }
    if (r.listFolder == folder) {
      r.listing.clear();
      r.listNext = 0;
    }
    for (const auto& p : doomed) {
      if (::unlink(p.c_str()) != 0) {
        // A card that cannot be written reads as write-protected.
        return (errno == EACCES || errno == EROFS || errno == EPERM) ? 258 : VX_COMM_ERROR;
      }
    }
    return VX_OK;
  });
}

VX_EXPORT int32_t SetPCTimeToKT1(const VxSystemTime* time) {
  return Call("SetPCTimeToKT1", [&](VirtualRecorder& r) -> int32_t {
    if (int32_t rc = Ready(r); rc != VX_OK) return rc;
    if (time == nullptr) return VX_BAD_REQUEST;
    CivilTime t{time->year, time->month, time->day, time->hour, time->minute, time->second, time->milliseconds};
    if (!IsValidCivil(t)) return VX_BAD_REQUEST;
    return SetRecorderClock(r.card, t) ? VX_OK : VX_COMM_ERROR;
  });
}

VX_EXPORT int32_t StartDSSRecording(uint8_t mode, int32_t reserved) {
  return Call("StartDSSRecording", [&](VirtualRecorder& r) -> int32_t {
    if (int32_t rc = Ready(r); rc != VX_OK) return rc;
    if (mode > 2 || reserved != 1) return VX_BAD_REQUEST;
    r.EndAll();
    r.stream = MicStream::Start(ReadMic(r.card), mode, nullptr);
    return r.stream ? VX_OK : VX_MIC_FAILED;
  });
}

VX_EXPORT int32_t GetEncodeData(uint8_t* buffer) {
  return Call("GetEncodeData", [&](VirtualRecorder& r) -> int32_t {
    if (buffer == nullptr) return VX_BAD_REQUEST;
    if (!r.stream) return r.CardPresent() ? VX_BAD_REQUEST : VX_NO_RESPONSE;
    if (!r.CardPresent() || r.stream->Failed()) {
      r.EndAll();
      return VX_COMM_ERROR;
    }
    if (r.pendingOffset >= kBlockBytes) {
      if (!r.stream->Pop(r.pending)) return VX_NO_DATA_YET;
      r.pendingOffset = 0;
    }
    std::memcpy(buffer, r.pending.data() + r.pendingOffset, VX_ENCODE_CHUNK);
    r.pendingOffset += VX_ENCODE_CHUNK;
    if (r.pendingOffset >= kBlockBytes) r.BlockMoved();
    return VX_DATA_DELIVERED;
  });
}
