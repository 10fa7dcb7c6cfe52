/* Preloaded into a player started by bench_playback: on the first block of
 * samples the process hands to ALSA, prints the monotonic clock's time of it
 * ("first-write-ns=N" on standard error) and ends the process. The parent
 * took the same clock just before it started the player, so the difference
 * is the time from start to first sample, whatever the player is. */
#define _GNU_SOURCE
#include <alsa/asoundlib.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

static void Report(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[64];
  const int n = snprintf(line, sizeof line, "first-write-ns=%lld\n",
                         (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
  if (n > 0) (void)!write(2, line, (size_t)n);
  _exit(0);
}

snd_pcm_sframes_t snd_pcm_writei(snd_pcm_t* pcm, const void* buffer, snd_pcm_uframes_t size) {
  (void)pcm;
  (void)buffer;
  (void)size;
  Report();
  return -1;
}

snd_pcm_sframes_t snd_pcm_writen(snd_pcm_t* pcm, void** buffers, snd_pcm_uframes_t size) {
  (void)pcm;
  (void)buffers;
  (void)size;
  Report();
  return -1;
}

snd_pcm_sframes_t snd_pcm_mmap_writei(snd_pcm_t* pcm, const void* buffer, snd_pcm_uframes_t size) {
  (void)pcm;
  (void)buffer;
  (void)size;
  Report();
  return -1;
}
