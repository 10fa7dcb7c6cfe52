// One voice file being written: the handle that holds the open RIFF file, its
// RIFF and data chunks and the conversion's output buffer, and makes the
// writer's calls for that file. The methods carry the writer's operation
// names and keep its order and its file-safety steps; the composite Open and
// Finish make the usual sequence in one call each:
//
//   VoiceFile voice(writer);
//   if (!voice.Open(path, info, mode)) ...   // SetSourceFormat, CreateVoiceFile,
//                                            // OpenStream, PrepareBuffers
//   voice.WritePcmBlock(bytes, pcm, false) ... then once with final = true
//   if (!voice.Finish(setRecorderValue)) ... // CloseVoiceFile, ReleaseBuffers,
//                                            // FinalizeVoiceFile
//
// A handle destroyed while its file is still open closes it as it is
// (nothing buffered is written, no size is filled in), ends the stream and
// frees the buffers: a file left so is never made to look complete, and
// removing it stays the owner's decision.
//
// Threads: as the writer; one thread at a time makes the calls of one
// handle, and a hand-over to another thread is ordered by that thread's start
// or join (a recording opens its file on the user-interface thread and writes
// it on its recording thread).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "voicefilewriter.h"

namespace vx {

class VoiceFile {
 public:
  // `writer` keeps the conversion state and must outlive the handle.
  explicit VoiceFile(VoiceFileWriter& writer) : writer_(&writer) {}
  ~VoiceFile();
  VoiceFile(const VoiceFile&) = delete;
  VoiceFile& operator=(const VoiceFile&) = delete;

  // The writer's operations on this handle's file, chunks and buffers; each
  // returns what the writer's does.
  bool SetSourceFormat(const RecorderFileInfo* info, QualityMode mode);
  bool CreateVoiceFile(const std::filesystem::path& path, const RecorderFileInfo* info, QualityMode mode,
                       bool replace = true);
  bool OpenStream(QualityMode mode);
  bool PrepareBuffers();
  bool WritePcmBlock(std::uint32_t byteCount, const std::int16_t* pcm, bool final);
  bool CommitSizes(bool toDisk);
  bool CloseVoiceFile();
  void ReleaseBuffers();
  // FinalizeVoiceFile on the path CreateVoiceFile was given (after CloseVoiceFile).
  bool FinalizeVoiceFile(bool setRecorderValue);

  // The sequence that starts a file. Stops at the first step that fails and
  // reports it in FailedStep(); the file stays as that step left it (see
  // IsOpen), for the caller to close or abandon.
  enum class Step { None, SetSourceFormat, CreateVoiceFile, OpenStream, PrepareBuffers };
  bool Open(const std::filesystem::path& path, const RecorderFileInfo* info, QualityMode mode,
            bool replace = true);
  Step FailedStep() const { return failedStep_; }

  // The sequence that ends a file: CloseVoiceFile, ReleaseBuffers, and only
  // when the close succeeded FinalizeVoiceFile. True when both succeeded.
  bool Finish(bool setRecorderValue);

  // Closes the file as it is without writing what is buffered, ends the
  // stream and frees the buffers: for a file about to be removed.
  void Discard();

  bool IsOpen() const { return file_.IsOpen(); }
  // The errno of the file's first failure (RiffFile::ErrorNumber).
  int ErrorNumber() const { return file_.ErrorNumber(); }
  // The most one conversion writes to the file (0 before PrepareBuffers).
  std::uint32_t OutputBytes() const { return outputBytes_; }
  const std::filesystem::path& Path() const { return path_; }
  VoiceFileWriter& Writer() const { return *writer_; }
  RiffFile& File() { return file_; }
  const RiffChunk& Riff() const { return riffChunk_; }
  const RiffChunk& Data() const { return dataChunk_; }

 private:
  VoiceFileWriter* writer_;
  std::filesystem::path path_;
  RiffFile file_;
  RiffChunk riffChunk_;
  RiffChunk dataChunk_;
  std::unique_ptr<std::uint8_t[]> output_;
  std::uint32_t outputBytes_ = 0;
  bool buffersPrepared_ = false;
  Step failedStep_ = Step::None;
};

}  // namespace vx
