export function LoadingScreen() {
  return (
    <div className="loading-screen" data-testid="loading">
      Loading...
    </div>
  );
}
