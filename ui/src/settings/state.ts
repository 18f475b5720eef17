import { signal } from '@preact/signals';

/** What the contact view opens with: a suggestion, or a report of a station that is off the air. */
export interface ContactSeed {
  kind: 'suggestion' | 'offline';
  radioId?: string;
}

export function settingsState() {
  return { contactSeed: signal<ContactSeed>({ kind: 'suggestion' }) };
}

type SettingsState = ReturnType<typeof settingsState>;
declare module '../core/context' {
  interface AppState extends SettingsState {}
}
