// The icons the program shows, each drawn by drawnIcon (icon.tsx).
export { drawIconsAsText } from './icon';
import {
  LucideAlarmClock,
  LucideAlertCircle,
  LucideCalendar,
  LucideCalendarPlus,
  LucideCheck,
  LucideChevronDown,
  LucideChevronLeft,
  LucideChevronRight,
  LucideCircleAlert,
  LucideCircleStop,
  LucideClock,
  LucideDownload,
  LucideExternalLink,
  LucideFileAudio,
  LucideFolder,
  LucideFolderOpen,
  LucideGauge,
  LucideHeart,
  LucideInfo,
  LucideListMusic,
  LucideLoaderCircle,
  LucideMail,
  LucideMapPin,
  LucideMessageCircle,
  LucideMic,
  LucideMoon,
  LucideMusic,
  LucideNavigation,
  LucidePalette,
  LucidePause,
  LucidePictureInPicture2,
  LucidePin,
  LucidePlay,
  LucidePlus,
  LucideRadio,
  LucideRadioTower,
  LucideRefreshCw,
  LucideRotateCcw,
  LucideScissors,
  LucideSearch,
  LucideSend,
  LucideSettings,
  LucideShieldCheck,
  LucideSignal,
  LucideSkipBack,
  LucideSkipForward,
  LucideSquare,
  LucideSun,
  LucideSunMoon,
  LucideTrash2,
  LucideTrendingDown,
  LucideTrendingUp,
  LucideTriangleAlert,
  LucideVolume2,
  LucideVolumeX,
  LucideX,
} from 'lucide-preact';
import { drawnIcon } from './icon';

export type { IconComponent } from './icon';

export const AlarmClock = drawnIcon(LucideAlarmClock);
export const AlertCircle = drawnIcon(LucideAlertCircle);
export const Calendar = drawnIcon(LucideCalendar);
export const CalendarPlus = drawnIcon(LucideCalendarPlus);
export const Check = drawnIcon(LucideCheck);
export const ChevronDown = drawnIcon(LucideChevronDown);
export const ChevronLeft = drawnIcon(LucideChevronLeft);
export const ChevronRight = drawnIcon(LucideChevronRight);
export const CircleAlert = drawnIcon(LucideCircleAlert);
export const CircleStop = drawnIcon(LucideCircleStop);
export const Clock = drawnIcon(LucideClock);
export const Download = drawnIcon(LucideDownload);
export const ExternalLink = drawnIcon(LucideExternalLink);
export const FileAudio = drawnIcon(LucideFileAudio);
export const Folder = drawnIcon(LucideFolder);
export const FolderOpen = drawnIcon(LucideFolderOpen);
export const Gauge = drawnIcon(LucideGauge);
export const Heart = drawnIcon(LucideHeart);
export const Info = drawnIcon(LucideInfo);
export const ListMusic = drawnIcon(LucideListMusic);
export const LoaderCircle = drawnIcon(LucideLoaderCircle);
export const Mail = drawnIcon(LucideMail);
export const MapPin = drawnIcon(LucideMapPin);
export const MessageCircle = drawnIcon(LucideMessageCircle);
export const Mic = drawnIcon(LucideMic);
export const Moon = drawnIcon(LucideMoon);
export const Music = drawnIcon(LucideMusic);
export const Navigation = drawnIcon(LucideNavigation);
export const Palette = drawnIcon(LucidePalette);
export const Pause = drawnIcon(LucidePause);
export const PictureInPicture2 = drawnIcon(LucidePictureInPicture2);
export const Pin = drawnIcon(LucidePin);
export const Play = drawnIcon(LucidePlay);
export const Plus = drawnIcon(LucidePlus);
export const Radio = drawnIcon(LucideRadio);
export const RadioTower = drawnIcon(LucideRadioTower);
export const RefreshCw = drawnIcon(LucideRefreshCw);
export const RotateCcw = drawnIcon(LucideRotateCcw);
export const Scissors = drawnIcon(LucideScissors);
export const Search = drawnIcon(LucideSearch);
export const Send = drawnIcon(LucideSend);
export const Settings = drawnIcon(LucideSettings);
export const ShieldCheck = drawnIcon(LucideShieldCheck);
export const Signal = drawnIcon(LucideSignal);
export const SkipBack = drawnIcon(LucideSkipBack);
export const SkipForward = drawnIcon(LucideSkipForward);
export const Square = drawnIcon(LucideSquare);
export const Sun = drawnIcon(LucideSun);
export const SunMoon = drawnIcon(LucideSunMoon);
export const Trash2 = drawnIcon(LucideTrash2);
export const TrendingDown = drawnIcon(LucideTrendingDown);
export const TrendingUp = drawnIcon(LucideTrendingUp);
export const TriangleAlert = drawnIcon(LucideTriangleAlert);
export const Volume2 = drawnIcon(LucideVolume2);
export const VolumeX = drawnIcon(LucideVolumeX);
export const X = drawnIcon(LucideX);
