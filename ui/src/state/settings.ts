export interface AppSettings {
  folder: string;
  anonymousStatisticsEnabled: boolean;
  analyticsNextAttemptAt: number;
}

export const DEFAULT_FOLDER = 'Downloads\\Ondalume';

export const DEFAULT_SETTINGS: AppSettings = {
  folder: DEFAULT_FOLDER,
  anonymousStatisticsEnabled: false,
  analyticsNextAttemptAt: 0,
};

/** Stored settings as the UI uses them; the three fields always in this order. */
export function normalizeSettings(value: unknown): AppSettings {
  const rec = value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
  return {
    folder: typeof rec.folder === 'string' ? rec.folder : DEFAULT_FOLDER,
    anonymousStatisticsEnabled: rec.anonymousStatisticsEnabled === true,
    analyticsNextAttemptAt:
      typeof rec.analyticsNextAttemptAt === 'number' && Number.isFinite(rec.analyticsNextAttemptAt)
        ? rec.analyticsNextAttemptAt
        : 0,
  };
}
