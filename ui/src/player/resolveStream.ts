import { invoke } from '../shell/bridge';

/**
 * A station whose address is a playlist (.pls, .m3u, .m3u8) plays the stream it names: the
 * backend reads the playlist (`resolve_stream`) and answers `{ streamUrl }`; anything else in
 * the answer leaves the address as it was. A failure carries the backend's text.
 */
export async function resolveStream(streamUrl: string): Promise<string> {
  const answer = await invoke('resolve_stream', { streamUrl });
  const resolved = answer && typeof answer === 'object' ? (answer as { streamUrl?: unknown }).streamUrl : undefined;
  return typeof resolved === 'string' && resolved !== '' ? resolved : streamUrl;
}
