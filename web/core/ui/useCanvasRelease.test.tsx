import { Component } from 'react';
import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useCanvasRelease } from './useCanvasRelease';

// Stands in for a chart library: adds its canvas once mounted and takes it out
// of the document again when it is disposed.
class FakeChart extends Component<{ onCanvas: (canvas: HTMLCanvasElement) => void }> {
  private host: HTMLDivElement | null = null;
  componentDidMount() {
    const canvas = document.createElement('canvas');
    canvas.width = 600;
    canvas.height = 300;
    this.host?.appendChild(canvas);
    this.props.onCanvas(canvas);
  }
  componentWillUnmount() {
    this.host?.replaceChildren();
  }
  render() {
    return <div ref={(element) => (this.host = element)} />;
  }
}

function Holder({ onCanvas }: { onCanvas: (canvas: HTMLCanvasElement) => void }) {
  const box = useCanvasRelease<HTMLDivElement>();
  return (
    <div ref={box}>
      <FakeChart onCanvas={onCanvas} />
    </div>
  );
}

describe('useCanvasRelease', () => {
  it('empties the chart canvases when the chart goes away, before the chart disposes them', () => {
    let canvas: HTMLCanvasElement | undefined;
    const view = render(<Holder onCanvas={(c) => (canvas = c)} />);
    expect([canvas?.width, canvas?.height]).toEqual([600, 300]);
    view.rerender(<Holder onCanvas={() => undefined} />);
    expect([canvas?.width, canvas?.height]).toEqual([600, 300]);
    view.unmount();
    expect([canvas?.width, canvas?.height]).toEqual([0, 0]);
  });
});
