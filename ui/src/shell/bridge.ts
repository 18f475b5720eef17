// The one place where the UI talks to the shell that hosts it. Both shells (the desktop
// window and the loopback web shell) inject `window.__ONDALUME__` before our scripts run;
// without it the UI is an ordinary web page running as a demonstration.

import type { CommandArgsParam, CommandName, CommandResult } from './commands';
import type { EventName, EventPayload } from './events';

export type WindowLabel = 'main' | 'mini';

export interface ServiceConfig {
  /** product web site: station directory, links */
  site: string;
  /** ranking and logo service; empty when there is none */
  api: string;
  /** map tile template with {z} {x} {y} and optionally {s} */
  tiles: string;
  /** support e-mail address */
  support: string;
  /** full address of a station directory in the product's own format; empty: the open directory */
  directory: string;
  /** base address of one Radio Browser server, used as it is; empty: one from the server list */
  radiobrowser: string;
  /** address of Radio Browser's server list */
  radiobrowserServers: string;
  /** the public chart Top músicas reads when there is no ranking service; empty when unknown */
  chart: string;
}

export type UpdateEvent =
  | { event: 'Started'; data: { contentLength?: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished'; data?: unknown };

export interface UpdateOffer {
  version: string;
  body?: string;
}

export interface ShellBridge {
  label: WindowLabel;
  invoke(cmd: string, args?: object): Promise<unknown>;
  listen(event: string, cb: (payload: unknown) => void): Promise<() => void>;
  emitTo(label: WindowLabel, event: string, payload: unknown): Promise<void>;
  fileUrl(path: string): string;
  pickFolder?(title: string): Promise<string | null>;
  updater?: {
    check(timeoutMs: number): Promise<UpdateOffer | null>;
    downloadAndInstall(onEvent: (e: UpdateEvent) => void): Promise<void>;
  };
  restart?(): Promise<void>;
  config?: Partial<ServiceConfig>;
}

declare global {
  interface Window {
    __ONDALUME__?: ShellBridge;
  }
}

/** Addresses used when no shell provides its own (demonstration mode). */
export const DEFAULT_CONFIG: ServiceConfig = {
  site: 'https://ondalume.com.br',
  api: '',
  tiles: 'https://{s}.tile.openstreetmap.org/{z}/{x}/{y}.png',
  support: 'suporte@ondalume.com.br',
  directory: '',
  radiobrowser: '',
  radiobrowserServers: 'https://all.api.radio-browser.info/json/servers',
  chart: '',
};

function shell(): ShellBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__ONDALUME__;
}

export function isDesktopShell(): boolean {
  return shell() !== undefined;
}

function requireShell(what: string): ShellBridge {
  const s = shell();
  if (!s) throw new Error(`${what}: no shell in this page`);
  return s;
}

function stripSlash(text: string): string {
  return text.replace(/\/+$/, '');
}

/**
 * Service addresses: the shell's values where given (text that is not empty once trimmed and,
 * for the base addresses, once the closing slashes are gone), else the defaults.
 */
export function serviceConfig(given: unknown = shell()?.config): ServiceConfig {
  const out: ServiceConfig = { ...DEFAULT_CONFIG };
  if (given && typeof given === 'object') {
    const g = given as Record<string, unknown>;
    for (const key of Object.keys(out) as (keyof ServiceConfig)[]) {
      const v = g[key];
      if (typeof v !== 'string') continue;
      const value = key === 'site' || key === 'api' || key === 'radiobrowser' ? stripSlash(v.trim()) : v.trim();
      if (value !== '') out[key] = value;
    }
  }
  return out;
}

export const config: ServiceConfig = serviceConfig();

/** The window this document is: the shell's label, else the page address decides. */
export function windowLabel(): WindowLabel {
  const s = shell();
  if (s) return s.label;
  if (typeof location !== 'undefined' && new URLSearchParams(location.search).get('mini') === '1') return 'mini';
  return 'main';
}

export async function invoke<C extends CommandName>(cmd: C, ...[args]: CommandArgsParam<C>): Promise<CommandResult<C>> {
  return (await requireShell(cmd).invoke(cmd, args ?? {})) as CommandResult<C>;
}

/**
 * Subscribes when the shell exists; outside it the subscription is a no-op. An event of the map
 * (events.ts) gives its callback the payload's type.
 */
export async function listen<E extends EventName>(event: E, cb: (payload: EventPayload<E>) => void): Promise<() => void>;
export async function listen<T = unknown>(event: string, cb: (payload: T) => void): Promise<() => void>;
export async function listen<T = unknown>(event: string, cb: (payload: T) => void): Promise<() => void> {
  const s = shell();
  if (!s) return () => {};
  return s.listen(event, (p) => cb(p as T));
}

export async function emitTo<E extends EventName>(label: WindowLabel, event: E, payload: EventPayload<E>): Promise<void>;
export async function emitTo(label: WindowLabel, event: string, payload: unknown): Promise<void>;
export async function emitTo(label: WindowLabel, event: string, payload: unknown): Promise<void> {
  const s = shell();
  if (!s) return;
  await s.emitTo(label, event, payload);
}

export function fileUrl(path: string): string {
  return requireShell('fileUrl').fileUrl(path);
}

export async function pickFolder(title: string): Promise<string | null> {
  const s = requireShell('pickFolder');
  return s.pickFolder ? s.pickFolder(title) : null;
}

export function updater(): ShellBridge['updater'] | undefined {
  return shell()?.updater;
}

export async function restart(): Promise<void> {
  await shell()?.restart?.();
}

/** Error text of a failed command, as the backend wrote it. */
export function errorText(err: unknown): string {
  if (typeof err === 'string') return err;
  if (err instanceof Error) return err.message;
  return String(err);
}
