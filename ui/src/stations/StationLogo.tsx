import { Radio } from '../icons';
import { useState } from 'preact/hooks';
import type { RadioEntry } from './types';
import './StationLogo.css';

/** The logo on a white square; the radio icon when there is none or it fails (not retried). */
export function StationLogo({ radio, size = 54 }: { radio: RadioEntry; size?: number }) {
  const [failedFor, setFailedFor] = useState<string | null>(null);
  const logo = typeof radio.logo === 'string' ? radio.logo : '';
  const showImage = logo !== '' && failedFor !== logo;
  return (
    <span class="station-logo" style={{ width: `${size}px`, height: `${size}px` }}>
      {showImage ? (
        <img src={logo} alt="" loading="lazy" decoding="async" draggable={false} onError={() => setFailedFor(logo)} />
      ) : (
        <Radio size={Math.round(size * 0.44)} aria-hidden="true" class="logo-fallback" />
      )}
    </span>
  );
}
