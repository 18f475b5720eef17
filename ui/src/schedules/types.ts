/** One weekly recording schedule, as stored; `days` are weekdays as `Date.getDay` numbers them. */
export interface ScheduleEntry {
  id: string;
  radioId: string;
  startTime: string;
  endTime: string;
  days: number[];
  enabled: boolean;
}
